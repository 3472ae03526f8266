// The link for keyboard users and screen readers: focus, keys, and what
// assistive technology is told of it.

#include <algorithm>

#include "urllabel/urllabelcontrol.h"
#include "vcl/backend.h"

namespace urllabel {

std::string TUrlLabel::ShownText() const {
  return FAlias.empty() ? LinkPrefix(FLinkType) + Caption() : FAlias;
}

bool TUrlLabel::AcceptsFocus() const {
  return !IsDesigning();
}

bool TUrlLabel::KeyDown(vcl::TKeyCode key, vcl::TShiftState shift) {
  const bool plain =
      !shift.Contains(vcl::ssShift) && !shift.Contains(vcl::ssCtrl) && !shift.Contains(vcl::ssAlt);
  if ((key == vcl::VK_RETURN || key == vcl::VK_SPACE) && plain) {
    // Exactly what a left click leads to.
    Click();
    return true;
  }
  const bool shiftOnly =
      shift.Contains(vcl::ssShift) && !shift.Contains(vcl::ssCtrl) && !shift.Contains(vcl::ssAlt);
  if (key == vcl::VK_APPS || (key == vcl::VK_F10 && shiftOnly)) {
    DoAccessibleAction(vcl::TAccessibleAction::ShowMenu);
    return true;
  }
  return false;
}

vcl::TRect TUrlLabel::FocusRect() const {
  const vcl::TRect client = ClientRect();
  if (FLinkLayout == llyBitmap) return client;
  // The text as Paint lays it out: from 4 pixels in, on the first line.
  vcl::TFont font;
  font.Assign(Font());
  vcl::TFontStyles style = font.Style();
  font.setStyle(style.Include(vcl::fsUnderline));
  vcl::TBackend& backend = vcl::CurrentBackend();
  const int lineHeight = backend.TextExtent(font, {}).Height;
  const int textWidth = FAlias.empty() ? backend.TextExtent(font, LinkPrefix(FLinkType)).Width + 2 +
                                             backend.TextExtent(font, Caption()).Width
                                       : backend.TextExtent(font, FAlias).Width;
  vcl::TRect r{2, 0, 4 + textWidth + 2, lineHeight + 3};
  r.Right = std::min(r.Right, client.Right);
  r.Bottom = std::min(r.Bottom, client.Bottom);
  return r;
}

vcl::TAccessibleInfo TUrlLabel::AccessibleInfo() const {
  vcl::TAccessibleInfo info;
  info.Role = vcl::TAccessibleRole::Link;
  const std::string url = Url();
  // A picture has no text to read: the name says what the link shows, and
  // the description where it goes.
  info.Name = FLinkLayout == llyBitmap ? std::string(PictureLinkName) : ShownText();
  // Said once: the designer's hint where there is one, then the URL where
  // the name does not already say it (an alias, a picture). A hint the
  // paint set is the URL itself. A text cut short on screen is named in
  // full, as it would be read aloud.
  const std::string& hint = FUserHint.empty() ? Hint() : FUserHint;
  if (!hint.empty() && hint != url && hint != info.Name) info.Description = hint;
  if (info.Name != url) info.Description += (info.Description.empty() ? "" : ", ") + url;
  info.Enabled = Enabled();
  info.Focusable = CanFocus();
  info.Focused = Focused() && info.Focusable;
  info.Traversed = FVisited;
  info.CanPress = Enabled() && !IsDesigning();
  info.CanShowMenu = info.CanPress;
  return info;
}

void TUrlLabel::DoAccessibleAction(vcl::TAccessibleAction action) {
  // A disabled link opens nothing, by any road.
  if (!Enabled() || IsDesigning()) return;
  switch (action) {
    case vcl::TAccessibleAction::Press:
      Click();
      break;
    case vcl::TAccessibleAction::ShowMenu:
      // Below the link's text, where a keyboard user's eyes are; a menu
      // that holds nothing (a link never loaded) shows nothing.
      if (Menu().Items()->Count() > 0)
        PopupMenuAt({4, std::min(Height(), FocusRect().Bottom)}, vcl::TPopupTrigger::Keyboard);
      break;
  }
}

void TUrlLabel::TextShownChanged() {
  ++FTextsStamp;
  AccessibilityChanged(vcl::TAccessibleChange::Name);
  AccessibilityChanged(vcl::TAccessibleChange::Description);
}

void TUrlLabel::TextChanged() {
  TGraphicControl::TextChanged();
  TextShownChanged();
}

}  // namespace urllabel
