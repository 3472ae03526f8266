// The open-with dialog: launches a link once with another application.

#include <memory>

#include "urllabel/dialogparts.h"
#include "urllabel/registry/urlbase.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace urllabel {

using vcl::NewControl;

void TUrlBase::MakeOWForm(TUrlLabel* Link) {
  const std::string service = LinkServiceName(Link->LinkType());
  FOpenDialog->setTitle("Select application for " + service + "...");

  std::unique_ptr<vcl::TForm> form(detail::NewDialogForm("Open " + service + " with...", 390, 198));
  form->setTag(reinterpret_cast<std::intptr_t>(Link));

  vcl::TPanel* outer = detail::NewOuterPanel(form.get(), 393, 198);
  auto* content = NewControl<vcl::TPanel>(outer, outer, 5, 5, 383, 155);
  content->setAlign(vcl::alClient);
  content->setTabOrder(1);
  detail::NewLabel(content, 76, 24, 280, 13, "TUrlLabel: " + detail::ShownAsIs(Link->Caption()),
                   false);
  detail::NewDialogPicture(content);
  detail::NewBottomLine(content, 10, 40, 350, 18);
  detail::NewBottomLine(content, 10, 97, 350, 18);
  detail::NewLabel(content, 10, 128, 34, 13, "Visited:");
  detail::NewLabel(content, 76, 129, 280, 13, detail::YesNo(Link->Visited()), false);

  auto* combo = NewControl<vcl::TComboBox>(content, content, 71, 70, 211, 21);
  combo->setTabOrder(1);
  combo->setItemHeight(13);
  // The association first, then each application installed for some kind,
  // once, spelled as for the first kind that uses it; the list starts on the
  // application of the link's own kind.
  vcl::TStringList& apps = *combo->Items();
  apps.Add(detail::AssociatedAppEntry);
  for (std::size_t k = 0; k < LinkTypeCount; ++k) {
    const auto kind = static_cast<TLinkType>(k);
    const std::string app = GetApp(kind);
    if (app.empty()) continue;
    int index = apps.IndexOf(app);
    if (index < 0) index = apps.Add(app);
    if (kind == Link->LinkType()) combo->setItemIndex(index);
  }
  if (combo->ItemIndex() < 0) combo->setItemIndex(0);

  auto* change = NewControl<vcl::TButton>(content, content, 288, 69, 75, 23);
  change->setCaption("&Change");
  change->setTabOrder(2);
  change->setTag(reinterpret_cast<std::intptr_t>(Link));
  change->setOnClick(vcl::TNotifyEvent(this, &TUrlBase::ChgClicked, "ChgClicked"));
  detail::NewLabel(content, 10, 73, 51, 13, "&Open with:")->setFocusControl(combo);

  vcl::TPanel* buttons = detail::NewButtonPanel(outer, 5, 160, 383, 33);
  auto* cancel = NewControl<vcl::TButton>(buttons, buttons, 300, 7, 75, 23);
  cancel->setCaption("Cancel");
  cancel->setCancel(true);
  cancel->setModalResult(vcl::mrCancel);
  cancel->setTabOrder(1);
  auto* ok = NewControl<vcl::TButton>(buttons, buttons, 220, 7, 75, 23);
  ok->setCaption("OK");
  ok->setDefault(true);
  ok->setModalResult(vcl::mrOk);
  ok->setTabOrder(2);

  form->setActiveControl(ok);
  detail::PlaceBelow(*form, *Link);

  // The "&Change" button and the launch read the list while the dialog lives.
  const vcl::TValueRollback<vcl::TComboBox*> shown(FAppCombo, combo);
  const vcl::TGuardedPtr<TUrlLabel> link(Link);
  if (form->ShowModal() == vcl::mrOk && link) LaunchWithChosenApp(Link);
}

void TUrlBase::LaunchWithChosenApp(TUrlLabel* Link) {
  // Only a listed entry is launched: a text typed into the edit field has
  // passed no existence check, so it is never started as a program.
  const int index = FAppCombo->ItemIndex();
  if (index < 0) return;
  const std::string chosen = FAppCombo->Items()->Strings(index);
  // The choice holds for this one launch, also when a handler raises.
  const vcl::TValueRollback<std::string> app(FApps.at(Link->LinkType()),
                                             chosen == detail::AssociatedAppEntry ? "" : chosen);
  ExecuteMe(Link);
}

void TUrlBase::ChgClicked(vcl::TObject* /*Sender*/) {
  if (FAppCombo == nullptr || !FOpenDialog->Execute()) return;
  const std::string& file = FOpenDialog->FileName();
  int index = FAppCombo->Items()->IndexOf(file);
  if (index < 0) index = FAppCombo->Items()->Add(file);
  FAppCombo->setItemIndex(index);
}

}  // namespace urllabel
