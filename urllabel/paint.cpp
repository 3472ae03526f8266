// Painting a link: picture or text layout, automatic sizing and the hint.

#include "urllabel/linkgeometry.h"
#include "urllabel/linktables.h"
#include "urllabel/linktypes.h"
#include "urllabel/painttexts.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/backend.h"
#include "vcl/graphics.h"
#include "vcl/private/backendgeneration.h"

namespace urllabel {

namespace {

// The link font: the control's, underlined.
void UnderlineFont(vcl::TFont& font) {
  vcl::TFontStyles style = font.Style();
  font.setStyle(style.Include(vcl::fsUnderline));
}

bool TextsCurrent(const TPaintTexts& texts) {
  return !texts.TextsChanged && texts.PrefixGeneration == detail::PrefixGeneration();
}

}  // namespace

void TUrlLabel::TextShownChanged() {
  FPaintTexts->TextsChanged = true;
  AccessibilityChanged(vcl::TAccessibleChange::Name);
  AccessibilityChanged(vcl::TAccessibleChange::Description);
}

void TUrlLabel::FontChanged() {
  TGraphicControl::FontChanged();
  FPaintTexts->GeometryChanged = true;
}

void TUrlLabel::HintChanged() {
  TGraphicControl::HintChanged();
  FPaintTexts->HintChanged = true;
}

TLinkGeometry TUrlLabel::TextGeometry() const {
  const TPaintTexts& texts = *FPaintTexts;
  if (TextsCurrent(texts) && !texts.GeometryChanged &&
      texts.GeometryBackend == vcl::detail::BackendGeneration())
    return texts.Geometry;
  vcl::TFont font;
  font.Assign(Font());
  UnderlineFont(font);
  return MeasureLinkText(vcl::CurrentBackend(), font, LinkPrefix(FLinkType), Caption(), FAlias);
}

void TUrlLabel::Paint() {
  vcl::TCanvas& canvas = *Canvas();
  const std::string& prefix = LinkPrefix(FLinkType);
  TPaintTexts& texts = *FPaintTexts;
  const bool current = TextsCurrent(texts);
  if (!current) {
    texts.Url.assign(prefix).append(Caption());
    texts.PrefixGeneration = detail::PrefixGeneration();
    texts.TextsChanged = false;
    texts.GeometryChanged = true;
    texts.HintChanged = true;
  }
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
    UnderlineFont(*canvas.Font());
    // A disabled link reads as the desktop's disabled text.
    canvas.Font()->setColor(!Enabled() ? vcl::clGrayText : FVisited ? FVisitedColor : FLinkColor);

    if (texts.GeometryChanged || texts.GeometryBackend != vcl::detail::BackendGeneration()) {
      texts.Geometry = MeasureLinkText(canvas.Device(), *canvas.Font(), prefix, Caption(), FAlias);
      texts.GeometryBackend = vcl::detail::BackendGeneration();
      texts.GeometryChanged = false;
    }
    const TLinkGeometry& geometry = texts.Geometry;
    neededWidth = geometry.NeededWidth;
    if (FAutoSize) {
      const vcl::TAlign align = Align();
      if (align == vcl::alNone || align == vcl::alLeft || align == vcl::alRight)
        setClientWidth(neededWidth);
      if (align == vcl::alNone || align == vcl::alTop || align == vcl::alBottom)
        setClientHeight(geometry.NeededHeight());
    }
    vcl::TRect rect = ClientRect();
    if (!FTransparent) {
      canvas.Brush()->setColor(Color());
      canvas.Brush()->setStyle(vcl::bsSolid);
      canvas.FillRect(rect);
    }
    canvas.Brush()->setStyle(vcl::bsClear);
    rect.Left += TLinkGeometry::TextLeft;
    // Kept texts made for the current texts are drawn without comparing them.
    auto draw = [&](const std::string& text, unsigned flags, vcl::TKeptText& kept) {
      if (!current || !canvas.RedrawText(rect, flags, kept))
        canvas.DrawText(text, rect, flags, kept);
    };
    if (!FAlias.empty()) {
      draw(FAlias, vcl::DT_VCENTER, texts.First);
    } else {
      draw(prefix, vcl::DT_VCENTER, texts.First);
      rect.Left = geometry.AddressLeft();
      draw(Caption(), vcl::DT_END_ELLIPSIS | vcl::DT_VCENTER, texts.Second);
    }
  }
  if (IsDesigning()) return;
  const bool userHint = neededWidth <= Width() && !FUserHint.empty();
  if (!texts.HintChanged && texts.HintIsUser == userHint) return;
  setHint(userHint ? FUserHint : texts.Url);
  // Set by this paint: not a change it must answer.
  texts.HintChanged = false;
  texts.HintIsUser = userHint;
}

}  // namespace urllabel
