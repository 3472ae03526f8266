// Painting a link: picture or text layout, automatic sizing and the hint.

#include "urllabel/urllabelcontrol.h"
#include "vcl/graphics.h"

namespace urllabel {

void TUrlLabel::Paint() {
  vcl::TCanvas& canvas = *Canvas();
  const std::string& prefix = LinkPrefix(FLinkType);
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
    const int lineHeight = canvas.TextHeight("xY") + 4;
    const std::string& caption = Caption();
    neededWidth =
        FAlias.empty() ? canvas.TextWidth(caption + prefix) + 10 : canvas.TextWidth(FAlias) + 8;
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
    if (!FAlias.empty()) {
      canvas.DrawText(FAlias, rect, vcl::DT_VCENTER);
    } else {
      canvas.DrawText(prefix, rect, vcl::DT_VCENTER);
      rect.Left += canvas.TextWidth(prefix) + 2;
      canvas.DrawText(caption, rect, vcl::DT_END_ELLIPSIS | vcl::DT_VCENTER);
    }
  }
  if (IsDesigning()) return;
  if (neededWidth <= Width() && !FUserHint.empty())
    setHint(FUserHint);
  else
    setHint(prefix + Caption());
}

}  // namespace urllabel
