// The link's context menu and its commands.

#include "urllabel/aboutbox.h"
#include "urllabel/registry/urlbase.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/clipbrd.h"
#include "vcl/dialogs.h"

namespace urllabel {

void TUrlLabel::setMenuItems(TLinkMenuItems value) {
  if (FMenuItems == value) return;
  FMenuItems = value;
  // Also while loading: Loaded builds the menu once more anyway.
  CreatePopupMenu();
}

vcl::TMenuItem* TUrlLabel::AddMenuEntry(const std::string& caption, TCommand command) {
  // The menu owns its entries, so a rebuild can free the ones it removes and
  // the control's own component list holds the menu alone.
  auto* entry = new vcl::TMenuItem(FPopupMenu);
  entry->setCaption(caption);
  if (command != nullptr)
    entry->setOnClick(vcl::TNotifyEvent(
        [this, command](vcl::TObject* sender) { (this->*command)(sender); }, this));
  FPopupMenu->Items()->Add(entry);
  return entry;
}

vcl::TPopupMenu& TUrlLabel::Menu() {
  if (FPopupMenu == nullptr) {
    FPopupMenu = new vcl::TPopupMenu(this);
    FPopupMenu->SetSubComponent(true);
    if (FMenuEntriesDue) {
      FMenuEntriesDue = false;
      BuildMenuEntries();
    }
  }
  return *FPopupMenu;
}

void TUrlLabel::CreatePopupMenu() {
  // Nobody has seen the menu yet: it gets its entries when it is made.
  if (FPopupMenu == nullptr) {
    FMenuEntriesDue = true;
    return;
  }
  BuildMenuEntries();
}

void TUrlLabel::BuildMenuEntries() {
  vcl::TMenuItem* root = FPopupMenu->Items();
  for (int n = root->Count(); n > 0; --n) {
    vcl::TMenuItem* entry = root->Items(0);
    root->Delete(0);
    // An entry a host program added belongs to its own owner; one of ours
    // may be running the command that rebuilds the menu.
    if (entry->Owner() == FPopupMenu) vcl::ReleaseComponent(entry);
  }

  if (!FMenuItems.Empty()) {
    if (FMenuItems.Contains(lmnuOpen))
      AddMenuEntry("&Open", &TUrlLabel::itmOpenClicked)->setDefault(true);
    if (FMenuItems.Contains(lmnuOpenWith))
      AddMenuEntry("Open with...", &TUrlLabel::itmOpenWithClicked);
    if (FMenuItems.Contains(lmnuCopyUrl))
      AddMenuEntry("Copy Url to clipboard", &TUrlLabel::itmCopyUrlClicked);
    if (FMenuItems.Contains(lmnuProperty)) {
      AddMenuEntry("-", nullptr);
      AddMenuEntry("&Properties", &TUrlLabel::itmPropertiesClicked);
    }
  }
  AddMenuEntry("-", nullptr);
  AddMenuEntry("&About", &TUrlLabel::itmAboutClicked);
}

void TUrlLabel::MouseDown(vcl::TObject* /*Sender*/, vcl::TMouseButton Button,
                          vcl::TShiftState /*Shift*/, int X, int Y) {
  // The left button reaches Click through the framework.
  if (Button != vcl::mbRight) return;
  PopupMenuAt({X, Y}, vcl::TPopupTrigger::Mouse);
}

void TUrlLabel::PopupMenuAt(vcl::TPoint client, vcl::TPopupTrigger trigger) {
  const vcl::TPoint at = ClientToScreen(client);
  vcl::TPopupMenu& menu = Menu();
  if (trigger == vcl::TPopupTrigger::Keyboard)
    menu.PopupFromKeyboard(at.X, at.Y);
  else
    menu.Popup(at.X, at.Y);
}

void TUrlLabel::itmOpenClicked(vcl::TObject* /*Sender*/) {
  Click();
}

void TUrlLabel::itmOpenWithClicked(vcl::TObject* /*Sender*/) {
  if (UrlBase != nullptr) UrlBase->MakeOWForm(this);
}

void TUrlLabel::itmCopyUrlClicked(vcl::TObject* /*Sender*/) {
  try {
    vcl::Clipboard()->setAsText(Url());
  } catch (...) {
    vcl::ShowMessage("Could not write to clipboard");
  }
}

void TUrlLabel::itmPropertiesClicked(vcl::TObject* /*Sender*/) {
  if (UrlBase != nullptr) UrlBase->MakePropForm(this);
}

void TUrlLabel::itmAboutClicked(vcl::TObject* /*Sender*/) {
  ShowAboutBox();
}

}  // namespace urllabel
