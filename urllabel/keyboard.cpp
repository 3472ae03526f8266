// The link for keyboard users and screen readers: focus, keys, and what
// assistive technology is told of it.

#include <algorithm>

#include "urllabel/linkgeometry.h"
#include "urllabel/urllabelcontrol.h"

namespace urllabel {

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
  return TextGeometry().FocusFrame(client);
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
        PopupMenuAt({TLinkGeometry::TextLeft, std::min(Height(), FocusRect().Bottom)},
                    vcl::TPopupTrigger::Keyboard);
      break;
  }
}

void TUrlLabel::TextChanged() {
  TGraphicControl::TextChanged();
  TextShownChanged();
}

}  // namespace urllabel
