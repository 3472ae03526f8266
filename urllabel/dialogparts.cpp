/*
 * Builds the parts that the open-with and properties dialogs assemble in code: a dialog form owned
 * by the application, panels, labels, a bottom line and the globe picture, each control made
 * through vcl::NewControl with its parent and the bounds given. Value labels show link text
 * literally and fall back to a hint holding the whole text when it is cut short. PlaceBelow
 * positions a finished form under its link.
 */
#include "urllabel/dialogparts.h"

#include "urllabel/resources.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace urllabel::detail {

vcl::TForm* NewDialogForm(const std::string& caption, int clientWidth, int clientHeight) {
  auto* form = new vcl::TForm(vcl::Application);
  form->setBorderStyle(vcl::bsDialog);
  form->setBorderIcons({vcl::biSystemMenu, vcl::biHelp});
  form->setCaption(caption);
  form->setClientWidth(clientWidth);
  form->setClientHeight(clientHeight);
  vcl::TFont* font = form->Font();
  font->setColor(vcl::clWindowText);
  font->setHeight(-11);
  font->setName("MS Sans Serif");
  font->setStyle({});
  form->setPixelsPerInch(96);
  return form;
}

vcl::TPanel* NewOuterPanel(vcl::TForm* form, int width, int height) {
  auto* panel = vcl::NewControl<vcl::TPanel>(form, form, 0, 0, width, height);
  panel->setAlign(vcl::alClient);
  panel->setBevelOuter(vcl::bvNone);
  panel->setBorderWidth(5);
  panel->setTabOrder(0);
  return panel;
}

vcl::TPanel* NewButtonPanel(vcl::TWinControl* parent, int left, int top, int width, int height) {
  auto* panel = vcl::NewControl<vcl::TPanel>(parent, parent, left, top, width, height);
  panel->setAlign(vcl::alBottom);
  panel->setBevelOuter(vcl::bvNone);
  return panel;
}

vcl::TLabel* NewLabel(vcl::TWinControl* parent, int left, int top, int width, int height,
                      const std::string& caption, bool autoSize) {
  auto* label = vcl::NewControl<vcl::TLabel>(parent, parent, left, top, width, height);
  label->setAutoSize(autoSize);
  label->setCaption(caption);
  return label;
}

vcl::TLabel* NewValueLabel(vcl::TWinControl* parent, int left, int top, int width, int height,
                           const std::string& text, const std::string& hint) {
  // AutoSize is off so that the fixed width stays and the end ellipsis can cut the text; TextFits
  // is asked only after the ellipsis is set.
  vcl::TLabel* label = NewLabel(parent, left, top, width, height, ShownAsIs(text), false);
  label->setEllipsisPosition(vcl::epEndEllipsis);
  if (label->TextFits()) {
    if (!hint.empty()) label->setHint(hint);
    return label;
  }
  // The hint gets the text undoubled; the caller's hint is dropped here, so a cut label always
  // hints its whole value.
  label->setHint(text);
  if (!label->ShowHint()) label->setShowHint(true);
  return label;
}

vcl::TBevel* NewBottomLine(vcl::TWinControl* parent, int left, int top, int width, int height) {
  auto* bevel = vcl::NewControl<vcl::TBevel>(parent, parent, left, top, width, height);
  bevel->setShape(vcl::bsBottomLine);
  return bevel;
}

vcl::TImage* NewDialogPicture(vcl::TWinControl* parent) {
  auto* image = vcl::NewControl<vcl::TImage>(parent, parent, 10, 13, 32, 32);
  image->setAutoSize(true);
  vcl::LoadBitmapResource(*image->Picture(), ModuleResources(), "PROPBMP");
  // A screen reader says what the picture shows.
  image->setAccessibleName("Globe");
  return image;
}

std::string ShownAsIs(const std::string& text) {
  // The reserve is a lower bound; for example "a&b" becomes "a&&b", one byte longer.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

void PlaceBelow(vcl::TForm& form, const TUrlLabel& link) {
  const vcl::TPoint origin = link.ClientToScreen({0, 0});
  // Not kept inside the screen: the dialog belongs under its link.
  form.setLeft(origin.X + link.Width() / 2);
  form.setTop(origin.Y + link.Height());
}

}  // namespace urllabel::detail
