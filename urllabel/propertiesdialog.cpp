// The properties dialog: what a link shows, where it leads and how it opens.

#include <memory>

#include "urllabel/dialogparts.h"
#include "urllabel/registry/urlbase.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace urllabel {

using detail::NewLabel;
using vcl::NewControl;

// Shows a read-only dialog for Link with one "Common" page; the unique_ptr frees the form once
// ShowModal has returned.
void TUrlBase::MakePropForm(TUrlLabel* Link) {
  std::unique_ptr<vcl::TForm> form(detail::NewDialogForm("TUrlLabel 1.3 Properties...", 390, 250));

  vcl::TPanel* outer = detail::NewOuterPanel(form.get(), 390, 250);
  auto* pages = NewControl<vcl::TPageControl>(outer, outer, 5, 5, 380, 207);
  pages->setAlign(vcl::alClient);
  pages->setTabOrder(0);
  auto* sheet = new vcl::TTabSheet(pages);
  sheet->setPageControl(pages);
  pages->setActivePage(sheet);
  sheet->setCaption("Common");
  // Hints are switched on for this page alone, not taken from its parent, so the hints of the
  // value labels below show.
  sheet->setShowHint(true);
  sheet->setParentShowHint(false);
  sheet->setVisible(true);

  const TLinkType kind = Link->LinkType();
  const std::string& address = Link->Caption();
  const std::string shown = Link->Alias().empty() ? address : Link->Alias();
  // An empty application stands for the desktop's association and is shown as AssociatedAppText.
  const std::string app = GetApp(kind);

  detail::NewBottomLine(sheet, 10, 40, 350, 18);
  detail::NewDialogPicture(sheet);
  detail::NewValueLabel(sheet, 76, 24, 280, 13, shown + " (" + LinkPrefix(kind) + address + ")");
  NewLabel(sheet, 10, 68, 39, 13, "Service:");
  NewLabel(sheet, 10, 91, 41, 13, "Address:");
  NewLabel(sheet, 10, 152, 34, 13, "Visited:");
  NewLabel(sheet, 10, 113, 51, 13, "Open with:");
  detail::NewBottomLine(sheet, 10, 128, 350, 18);
  detail::NewValueLabel(sheet, 76, 68, 280, 13, LinkServiceName(kind),
                        "The service of the TUrlLabel");
  detail::NewValueLabel(sheet, 76, 91, 280, 13, address, "The address the UrlLabel points to");
  detail::NewValueLabel(sheet, 76, 113, 280, 13, app.empty() ? detail::AssociatedAppText : app,
                        "The application will be used to open the UrlLabel");
  NewLabel(sheet, 76, 153, 280, 13, detail::YesNo(Link->Visited()), false);

  vcl::TPanel* buttons = detail::NewButtonPanel(outer, 5, 212, 380, 33);
  buttons->setTabOrder(1);
  auto* ok = NewControl<vcl::TButton>(buttons, buttons, 156, 7, 75, 23);
  ok->setCaption("OK");
  ok->setDefault(true);
  // OK is both the default and the cancel button, so Enter and Escape each close the dialog with
  // mrOk.
  ok->setCancel(true);
  ok->setModalResult(vcl::mrOk);
  ok->setTabOrder(0);

  form->setActiveControl(ok);
  detail::PlaceBelow(*form, *Link);
  // The result is not read, since nothing here can be edited.
  form->ShowModal();
}

}  // namespace urllabel
