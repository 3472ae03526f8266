// Painting a link: picture or text layout, automatic sizing and the hint.

#include "urllabel/linktypes.h"
#include "urllabel/painttexts.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/backend.h"
#include "vcl/graphics.h"

namespace urllabel {

namespace {

// Line height, needed width and the prefix's width in the canvas font, kept
// while the URL, the alias, the font and the backend stay the same.
void Measure(TPaintTexts& texts, const vcl::TCanvas& canvas, const std::string& prefix,
             const std::string& caption, const std::string& alias) {
  const vcl::TFont& font = *canvas.Font();
  if (texts.Measured && texts.Backend == vcl::BackendGeneration() &&
      texts.FontHeight == font.Height() && texts.FontStyle == font.Style().ToBits() &&
      texts.FontName == font.Name() && texts.Alias == alias)
    return;
  texts.LineHeight = canvas.TextHeight("xY") + 4;
  texts.NeededWidth =
      alias.empty() ? canvas.TextWidth(caption + prefix) + 10 : canvas.TextWidth(alias) + 8;
  texts.PrefixWidth = canvas.TextWidth(prefix);
  texts.Alias = alias;
  texts.FontName = font.Name();
  texts.FontHeight = font.Height();
  texts.FontStyle = font.Style().ToBits();
  texts.Backend = vcl::BackendGeneration();
  texts.Measured = true;
}

}  // namespace

void TUrlLabel::PreparePaint(int step) const {
  if (step == 2) {
    vcl::PrefetchBlock(FPaintTexts.get(), sizeof(TPaintTexts));
  } else {
    FPaintTexts->First.PreparePaint();
    FPaintTexts->Second.PreparePaint();
  }
}

void TUrlLabel::Paint() {
  vcl::TCanvas& canvas = *Canvas();
  const std::string& prefix = LinkPrefix(FLinkType);
  TPaintTexts& texts = *FPaintTexts;
  const bool current = texts.HasUrl && texts.Stamp == FTextsStamp &&
                       texts.PrefixGeneration == detail::PrefixGeneration();
  if (!current) {
    texts.UpdateUrl(prefix, Caption());
    texts.Stamp = FTextsStamp;
    texts.PrefixGeneration = detail::PrefixGeneration();
    texts.HasUrl = true;
  }
  const std::string& url = texts.Url;
  int neededWidth = 0;
  if (FLinkLayout == llyBitmap) {
    // Once switched on, the picture's own transparency stays on.
    if (FTransparent) {
      FBitmap->setTransparent(true);
      FBitmap->setTransparentColor(FTransparentColor);
    }
    canvas.Draw(0, 0, *FBitmap);
    // The picture sets the control's size whenever it is assigned, so the link
    // "fits" exactly when the control is at least as wide as the picture.
    neededWidth = FBitmap->Width();
  } else {
    if (IsLoading()) return;
    canvas.setFont(Font());
    vcl::TFontStyles style = canvas.Font()->Style();
    canvas.Font()->setStyle(style.Include(vcl::fsUnderline));
    // A disabled link reads as the desktop's disabled text.
    canvas.Font()->setColor(!Enabled() ? vcl::clGrayText : FVisited ? FVisitedColor : FLinkColor);

    vcl::TRect rect = ClientRect();
    const std::string& caption = Caption();
    Measure(texts, canvas, prefix, caption, FAlias);
    const int lineHeight = texts.LineHeight;
    neededWidth = texts.NeededWidth;
    if (FAutoSize) {
      const vcl::TAlign align = Align();
      if (align == vcl::alNone || align == vcl::alLeft || align == vcl::alRight)
        setClientWidth(neededWidth);
      if (align == vcl::alNone || align == vcl::alTop || align == vcl::alBottom)
        setClientHeight(lineHeight);
      rect = ClientRect();
    }
    if (!FTransparent) {
      canvas.Brush()->setColor(Color());
      canvas.Brush()->setStyle(vcl::bsSolid);
      canvas.FillRect(rect);
    }
    canvas.Brush()->setStyle(vcl::bsClear);
    rect.Left += 4;
    // Kept texts made for the current texts are drawn without comparing them.
    auto draw = [&](const std::string& text, unsigned flags, vcl::TKeptText& kept) {
      if (!current || !canvas.RedrawText(rect, flags, kept))
        canvas.DrawText(text, rect, flags, kept);
    };
    if (!FAlias.empty()) {
      draw(FAlias, vcl::DT_VCENTER, texts.First);
    } else {
      draw(prefix, vcl::DT_VCENTER, texts.First);
      rect.Left += texts.PrefixWidth + 2;
      draw(caption, vcl::DT_END_ELLIPSIS | vcl::DT_VCENTER, texts.Second);
    }
  }
  if (IsDesigning()) return;
  const bool userHint = neededWidth <= Width() && !FUserHint.empty();
  if (current && texts.HintSet && texts.HintIsUser == userHint && texts.HintSerial == HintSerial())
    return;
  setHint(userHint ? FUserHint : url);
  texts.HintSet = true;
  texts.HintIsUser = userHint;
  texts.HintSerial = HintSerial();
}

}  // namespace urllabel
