#pragma once
// Pieces the open-with and the properties dialog share: the form, the
// controls made in code (each owned by its parent), the picture, placement.

#include <string>

#include "vcl/controls.h"

namespace vcl {
class TForm;
class TImage;
class TLabel;
class TBevel;
class TPanel;
}  // namespace vcl

namespace urllabel {
class TUrlLabel;
}

namespace urllabel::detail {

// The list entry (open-with dialog) and the value text (properties dialog)
// that stand for the shell association; they differ in one letter's case.
inline constexpr const char* AssociatedAppEntry = "Associated application (Registry)";
inline constexpr const char* AssociatedAppText = "Associated Application (Registry)";

// A dialog form owned by the application object: fixed dialog frame, system
// menu and help button, the dialogs' font, 96 pixels per inch.
vcl::TForm* NewDialogForm(const std::string& caption, int clientWidth, int clientHeight);

// An outer panel filling the form, without outer bevel, with a border of 5.
vcl::TPanel* NewOuterPanel(vcl::TForm* form, int width, int height);
// A panel at the bottom of the outer panel that holds the buttons.
vcl::TPanel* NewButtonPanel(vcl::TWinControl* parent, int left, int top, int width, int height);
// A label; AutoSize off keeps the given size whatever the text.
vcl::TLabel* NewLabel(vcl::TWinControl* parent, int left, int top, int width, int height,
                      const std::string& caption, bool autoSize = true);
// A label of fixed size for a text taken from the link (headings, values):
// shown as it is, ending in "..." where it is too wide; then the whole text
// is its hint, shown on the mouse. `hint` is its hint while it fits.
vcl::TLabel* NewValueLabel(vcl::TWinControl* parent, int left, int top, int width, int height,
                           const std::string& text, const std::string& hint = {});
// An etched line along the bottom of the given bounds.
vcl::TBevel* NewBottomLine(vcl::TWinControl* parent, int left, int top, int width, int height);
// The globe picture PROPBMP at the dialogs' top left corner.
vcl::TImage* NewDialogPicture(vcl::TWinControl* parent);

// Puts the form's top-left corner at the middle of the link's bottom edge.
void PlaceBelow(vcl::TForm& form, const TUrlLabel& link);

// A label shows '&' as the mark of its accelerator letter; text taken from
// a link (addresses with query strings, aliases, program paths) is shown as
// it is, each '&' doubled.
std::string ShownAsIs(const std::string& text);

inline std::string YesNo(bool value) {
  return value ? "Yes" : "No";
}

}  // namespace urllabel::detail
