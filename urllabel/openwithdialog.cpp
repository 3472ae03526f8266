// The open-with dialog: launches a link once with another application.

#include <memory>

#include "urllabel/dialogparts.h"
#include "urllabel/registry/urlbase.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"
#include "vcl/stdctrls.h"

namespace urllabel {

using vcl::NewControl;

namespace {

// What the application list stands for when OK is pressed: the program to
// start (empty: the desktop's association), or why nothing can be started.
struct TAppChoice {
  std::string App;
  std::string Why;
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A listed entry is launched as it stands, as an installed application is.
// A text typed with no entry selected names a program: a path, or a bare
// name looked up on PATH, which must be there and may be run.
TAppChoice ChosenApp(const vcl::TComboBox& combo) {
  const vcl::TStringList& items = *combo.Items();
  int index = combo.ItemIndex();
  const std::string typed = Trimmed(combo.Text());
  if (index < 0 && !typed.empty()) index = items.IndexOf(typed);
  if (index >= 0) {
    const std::string& entry = items.Strings(index);
    return {entry == detail::AssociatedAppEntry ? std::string() : entry, {}};
  }
  if (typed.empty()) return {{}, "Choose an application from the list, or type a program's name"};
  const std::string program = vcl::FindProgram(typed);
  if (program.empty())
    return {{},
            typed.find('/') != std::string::npos
                ? "There is no program " + typed
                : "No program named " + typed + " was found: no folder on PATH holds one"};
  if (const std::string why = vcl::ProgramRefusal(program); !why.empty())
    return {{}, program + " cannot be run: " + why};
  return {program, {}};
}

void Tell(const vcl::TForm* form, const std::string& text) {
  const std::intptr_t owner = vcl::Application != nullptr ? vcl::Application->Handle() : 0;
  vcl::MessageBox(owner, text + ".", form != nullptr ? form->Caption() : std::string(),
                  vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace

void TUrlBase::MakeOWForm(TUrlLabel* Link) {
  const std::string service = LinkServiceName(Link->LinkType());
  FOpenDialog->setTitle("Select application for " + service + "...");

  std::unique_ptr<vcl::TForm> form(detail::NewDialogForm("Open " + service + " with...", 390, 198));
  form->setTag(reinterpret_cast<std::intptr_t>(Link));

  vcl::TPanel* outer = detail::NewOuterPanel(form.get(), 393, 198);
  auto* content = NewControl<vcl::TPanel>(outer, outer, 5, 5, 383, 155);
  content->setAlign(vcl::alClient);
  content->setTabOrder(1);
  detail::NewValueLabel(content, 76, 24, 280, 13, "TUrlLabel: " + Link->Caption());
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
  // A typed name that finds no program is said at once, and the dialog stays.
  ok->setOnClick(vcl::TNotifyEvent(
      [combo](vcl::TObject*) {
        const TAppChoice choice = ChosenApp(*combo);
        if (choice.Why.empty()) return;
        vcl::TForm* dialog = combo->ParentForm();
        Tell(dialog, choice.Why);
        if (dialog != nullptr) dialog->setModalResult(vcl::mrNone);
        combo->SetFocus();
      },
      this));

  form->setActiveControl(ok);
  detail::PlaceBelow(*form, *Link);

  // The "&Change" button and the launch read the list while the dialog lives.
  const vcl::TValueRollback<vcl::TComboBox*> shown(FAppCombo, combo);
  const vcl::TGuardedPtr<TUrlLabel> link(Link);
  if (form->ShowModal() == vcl::mrOk && link) LaunchWithChosenApp(Link);
}

void TUrlBase::LaunchWithChosenApp(TUrlLabel* Link) {
  const TAppChoice choice = ChosenApp(*FAppCombo);
  if (!choice.Why.empty()) {
    Tell(FAppCombo->ParentForm(), choice.Why);
    return;
  }
  // The choice holds for this one launch, also when a handler raises.
  const vcl::TValueRollback<std::string> app(FApps.at(Link->LinkType()), choice.App);
  ExecuteMe(Link);
}

void TUrlBase::ChgClicked(vcl::TObject* /*Sender*/) {
  if (FAppCombo == nullptr || !FOpenDialog->Execute()) return;
  const std::string& file = FOpenDialog->FileName();
  // Any file may be picked ("All files"); only one that may be run is listed.
  if (const std::string why = vcl::ProgramRefusal(file); !why.empty()) {
    Tell(FAppCombo->ParentForm(), file + " cannot be run: " + why);
    return;
  }
  int index = FAppCombo->Items()->IndexOf(file);
  if (index < 0) index = FAppCombo->Items()->Add(file);
  FAppCombo->setItemIndex(index);
}

}  // namespace urllabel
