/*
 * Builds a tree of menu items and a popup menu that shows it. Each TMenuItem keeps an ordered list
 * of child pointers and a pointer to its parent. Insert, Delete and the destructor update both
 * sides together, so an item sits under at most one parent at a time. TPopupMenu creates a root
 * item that it owns and hands itself to the current backend to be shown, along with how the popup
 * was triggered. Each class also describes its published properties through a class-info builder.
 */
#include "vcl/menus.h"

#include <algorithm>
#include <utility>

#include "vcl/backend.h"
#include "vcl/typinfo.h"

namespace vcl {

const TClassInfo& TMenuItem::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TMenuItem>("TMenuItem", &TComponent::StaticClassInfo())
          .String("Caption", &TMenuItem::Caption, &TMenuItem::setCaption, "TCaption")
          .Boolean("Default", &TMenuItem::Default, &TMenuItem::setDefault, false)
          .Boolean("Enabled", &TMenuItem::Enabled, &TMenuItem::setEnabled, true)
          .Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TMenuItem::OnClick,
                               &TMenuItem::setOnClick)
          .Build();
  return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  // Unlinking here keeps the parent's list free of a pointer to this destroyed item.
  if (FParent != nullptr) FParent->Remove(this);
  // Children are not deleted, only orphaned, so their own later destructors do not call Remove on
  // this freed item.
  for (TMenuItem* item : FItems) item->FParent = nullptr;
}

void TMenuItem::Click() {
  // A disabled item, or one with no handler, ignores the click.
  if (FEnabled && FOnClick) FOnClick(this);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count())
    throw Exception("Menu index out of range (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
  Insert(Count(), item);
}

// An index equal to Count() appends, so with 3 items Insert(3, x) adds at the end and Insert(4, x)
// throws; a null item is silently ignored.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) return;
  // Checked before the index, so an item already under any parent, this one included, is never
  // listed twice.
  if (item->FParent != nullptr) throw Exception("Menu item is already inserted");
  if (index < 0 || index > Count())
    throw Exception("Menu index out of range (" + std::to_string(index) + ")");
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

void TMenuItem::Delete(int index) {
  // Items validates the index and throws before anything is erased.
  TMenuItem* item = Items(index);
  FItems.erase(FItems.begin() + index);
  item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
  // An item that is not a child gives -1 here, and nothing happens.
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// ---- TPopupMenu ------------------------------------------------------------

const TClassInfo& TPopupMenu::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TPopupMenu>("TPopupMenu", &TComponent::StaticClassInfo()).Build();
  return info;
}

// The root item is owned by the menu itself, not by the menu's owner, so a
// form file never lists it.
TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  CurrentBackend().Popup(*this, x, y, FTrigger);
}

void TPopupMenu::PopupFromKeyboard(int x, int y) {
  // A command may free the menu with its control: nothing is put back then.
  const TValueRollback<TPopupTrigger> keyboard(*this, FTrigger, TPopupTrigger::Keyboard);
  // Popup reads FTrigger, so it has to be set before this call.
  Popup(x, y);
}

}  // namespace vcl
