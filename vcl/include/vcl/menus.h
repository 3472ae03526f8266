#pragma once
// Menus: items and popup menus.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/export.h"

namespace vcl {

class VCL_EXPORT TMenuItem : public TComponent {
  VCL_DECLARE_CLASS(TMenuItem)

 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void setCaption(const std::string& value) { FCaption = value; }
  // A caption of "-" makes the item a separator.
  bool IsLine() const { return FCaption == "-"; }
  // The default item is drawn in bold and runs on a double click.
  bool Default() const { return FDefault; }
  void setDefault(bool value) { FDefault = value; }
  bool Enabled() const { return FEnabled; }
  void setEnabled(bool value) { FEnabled = value; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void setOnClick(const TNotifyEvent& value) { FOnClick = value; }
  // Runs the item's handler, as choosing it in a menu does.
  virtual void Click();

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return FParent; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out of this menu; its owner still frees it.
  void Delete(int index);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;

 private:
  std::string FCaption;
  bool FDefault = false;
  bool FEnabled = true;
  TNotifyEvent FOnClick;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
};

// How a menu was asked for. A menu opened from the keyboard (the menu key,
// Shift+F10, a screen reader's request) starts with its first entry active,
// so that it can be read and chosen at once; one under the mouse does not.
enum class TPopupTrigger : std::uint8_t { Mouse, Keyboard };

class VCL_EXPORT TPopupMenu : public TComponent {
  VCL_DECLARE_CLASS(TPopupMenu)

 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  TMenuItem* Items() const { return FItems; }
  // Shows the menu at a screen point; the platform's menu loop runs inside
  // and the chosen item's Click runs before this returns.
  virtual void Popup(int x, int y);
  // The same for a keyboard user: Popup runs with Trigger() Keyboard.
  void PopupFromKeyboard(int x, int y);
  // What asked for the menu that Popup shows.
  TPopupTrigger Trigger() const { return FTrigger; }

 private:
  TMenuItem* FItems;
  TPopupTrigger FTrigger = TPopupTrigger::Mouse;
};

}  // namespace vcl
