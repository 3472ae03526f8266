/*
 * Implements the form window: its published properties, its construction and teardown, keyboard
 * focus and dialog keys. Focus is held in two fields, a windowed active control and a focused
 * graphic control, which setActiveControl and setFocusedControl keep from both being set at once.
 * Each is registered for free notification, so Notification clears it when that control goes. Tab
 * moves along a depth-first order in which windowed children are sorted by TabOrder. A key goes to
 * a focused graphic control first and then to DialogKey. A static object creates the Application
 * and Screen globals and deletes them when it is destroyed.
 */
#include "vcl/forms.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "vcl/backend.h"
#include "vcl/limits.h"
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"

namespace vcl {

// Built once on first call and shared; a name's position in the list is the ordinal the type
// information gives it.
const TEnumTypeInfo& FormBorderStyleTypeInfo() {
  static const TEnumTypeInfo info{
      "TFormBorderStyle",
      {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
  return info;
}

const TEnumTypeInfo& BorderIconTypeInfo() {
  static const TEnumTypeInfo info{"TBorderIcon",
                                  {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
  return info;
}

const TEnumTypeInfo& PositionTypeInfo() {
  static const TEnumTypeInfo info{
      "TPosition",
      {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
       "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
  return info;
}

// A property left at the default given here is not written to a form file, so bsSizeable,
// clBtnFace, poDesigned and the three border icons cost nothing; the Integer properties have no
// default and are always written, with the two client sizes bounded to plus or minus
// MaxCoordinate.
const TClassInfo& TForm::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TForm>("TForm", &TWinControl::StaticClassInfo())
          .Enum<TFormBorderStyle>("BorderStyle", FormBorderStyleTypeInfo(), &TForm::BorderStyle,
                                  &TForm::setBorderStyle, bsSizeable)
          .Set<TBorderIcons>("BorderIcons", "TBorderIcons", BorderIconTypeInfo(),
                             &TForm::BorderIcons, &TForm::setBorderIcons,
                             TBorderIcons{biSystemMenu, biMinimize, biMaximize})
          .String("Caption", &TForm::Caption, &TForm::setCaption, "TCaption")
          .Integer("ClientHeight", &TForm::ClientHeight, &TForm::setClientHeight)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Integer("ClientWidth", &TForm::ClientWidth, &TForm::setClientWidth)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Color("Color", &TForm::Color, &TForm::setColor, clBtnFace)
          .Object("Font", TFont::StaticClassInfo(), &TForm::Font, &TForm::Font)
          .Boolean("OldCreateOrder", &TForm::OldCreateOrder, &TForm::setOldCreateOrder, false)
          .Enum<TPosition>("Position", PositionTypeInfo(), &TForm::Position, &TForm::setPosition,
                           poDesigned)
          .Integer("PixelsPerInch", &TForm::PixelsPerInch, &TForm::setPixelsPerInch)
          .Boolean("ShowHint", &TForm::ShowHint, &TForm::setShowHint, false)
          .Integer("TextHeight", &TForm::TextHeight, &TForm::setTextHeight)
          .Build();
  return info;
}

// The colour matches the published default, so a new form writes no Color line.
TForm::TForm(TComponent* owner) : TWinControl(owner) {
  setColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
}

// Children are unparented from the last index down, so each removal leaves the lower indices valid
// and the loop ends when ControlCount reaches zero.
TForm::~TForm() {
  // The window goes first, while the form is still a form.
  SetComponentStateFlag(csDestroying, true);
  while (ControlCount() > 0) Controls(ControlCount() - 1)->setParent(nullptr);
  DestroyHandle();
  CurrentBackend().FormDestroyed(*this);
}

std::unique_ptr<TWindowPeer> TForm::CreatePeer(TBackend& backend) {
  return backend.CreateFormPeer(*this);
}

// Only a non-null value clears the graphic focus, so passing null cannot recurse through
// setFocusedControl; the old control's notification is dropped and the new one's added so
// Notification can clear the field.
void TForm::setActiveControl(TWinControl* value) {
  // A windowed control taking the focus takes it from a focused graphic one.
  if (value != nullptr) setFocusedControl(nullptr);
  if (FActiveControl == value) return;
  if (FActiveControl != nullptr) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

// The two fields are not both set, so whichever one is non-null is the focused control.
TControl* TForm::FocusedControl() const {
  return FFocusedGraphic != nullptr ? FFocusedGraphic : FActiveControl;
}

void TForm::setFocusedControl(TControl* value) {
  // A windowed control is not stored in FFocusedGraphic; it becomes the active control instead.
  if (auto* win = dynamic_cast<TWinControl*>(value)) {
    setActiveControl(win);
    return;
  }
  if (FFocusedGraphic == value) return;
  TControl* old = FFocusedGraphic;
  if (old != nullptr) old->RemoveFreeNotification(this);
  FFocusedGraphic = value;
  if (value != nullptr) {
    value->FreeNotification(this);
    // Makes the graphic control the only focus holder, since a null value here does not call back
    // into this method.
    setActiveControl(nullptr);
    // Repainted so it can draw its focus rectangle.
    value->Invalidate();
  }
  if (old != nullptr) {
    // Its focus rectangle goes, and a screen reader hears that it lost the focus.
    old->Invalidate();
    CurrentBackend().AccessibilityChanged(*old, TAccessibleChange::State);
  }
}

// The control is being freed, so the pointer is cleared without RemoveFreeNotification.
void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FActiveControl) FActiveControl = nullptr;
  if (component == FFocusedGraphic) FFocusedGraphic = nullptr;
}

TModalResult TForm::ShowModal() {
  // Reset so that Close, which sets mrCancel only while the result is mrNone, applies afresh to
  // this run.
  FModalResult = mrNone;
  setVisible(true);
  HandleNeeded();
  FocusFirst();
  return CurrentBackend().ShowModal(*this);
}

void TForm::Show() {
  setVisible(true);
  HandleNeeded();
  FocusFirst();
  CurrentBackend().ShowForm(*this);
}

void TForm::FocusFirst() {
  // On a form being designed no control takes the keyboard: keys are the designer's.
  if (FDesigner != nullptr) return;
  // The remembered active control wins when it can still take focus; otherwise the first focusable
  // tab stop gets it, since a null current with forward true starts the search at index 0.
  if (FActiveControl != nullptr && FActiveControl->CanFocus()) {
    FActiveControl->SetFocus();
    return;
  }
  const std::vector<TWinControl*> windowed = TabOrderList();
  SelectFrom(std::vector<TControl*>(windowed.begin(), windowed.end()), nullptr, true);
}

namespace {
// For children [Label, Edit A with TabOrder 2, Edit B with TabOrder 0] the output is Label, then B
// and its subtree, then A and its subtree: the windowed slots are refilled in sorted order.
void CollectFocusOrder(const TWinControl& parent, std::vector<TControl*>& out) {
  std::vector<TControl*> children;
  std::vector<TWinControl*> windowed;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    children.push_back(c);
    if (auto* win = dynamic_cast<TWinControl*>(c)) windowed.push_back(win);
  }
  // Windowed children follow their TabOrder (ties and unset orders in
  // creation order) through the places they take; the others keep theirs.
  std::stable_sort(windowed.begin(), windowed.end(), [](TWinControl* a, TWinControl* b) {
    // A negative TabOrder sorts as INT_MAX, after every set one.
    const int ka = a->TabOrder() < 0 ? INT_MAX : a->TabOrder();
    const int kb = b->TabOrder() < 0 ? INT_MAX : b->TabOrder();
    return ka < kb;
  });
  auto next = windowed.begin();
  for (TControl* c : children) {
    if (dynamic_cast<TWinControl*>(c) == nullptr) {
      out.push_back(c);
      continue;
    }
    // There are as many windowed slots as sorted entries, so next never runs past the end.
    TWinControl* win = *next++;
    out.push_back(win);
    CollectFocusOrder(*win, out);
  }
}

bool IsTabStop(const TControl& c) {
  const auto* win = dynamic_cast<const TWinControl*>(&c);
  // A graphic control counts as a tab stop.
  return win == nullptr || win->TabStop();
}

// Depth first, in creation order: the order in which a dialog looks for the
// control that answers a key.
TControl* FindControl(const TWinControl& parent, const std::function<bool(TControl&)>& match) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    // A hidden control's whole subtree is skipped.
    if (!c->Visible()) continue;
    if (match(*c)) return c;
    if (auto* win = dynamic_cast<TWinControl*>(c))
      if (TControl* found = FindControl(*win, match)) return found;
  }
  return nullptr;
}
}  // namespace

// The form itself is not in the list, only what it contains.
std::vector<TControl*> TForm::FocusOrderList() const {
  std::vector<TControl*> out;
  CollectFocusOrder(*this, out);
  return out;
}

std::vector<TWinControl*> TForm::TabOrderList() const {
  std::vector<TWinControl*> out;
  for (TControl* c : FocusOrderList())
    if (auto* win = dynamic_cast<TWinControl*>(c)) out.push_back(win);
  return out;
}

void TForm::SelectNext(TControl* current, bool forward) {
  SelectFrom(FocusOrderList(), current, forward);
}

void TForm::SelectFrom(const std::vector<TControl*>& order, TControl* current, bool forward) {
  std::vector<TControl*> list = order;
  // The current control stays in the list even when it cannot take focus, so that its position can
  // be found.
  std::erase_if(
      list, [current](TControl* c) { return c != current && (!c->CanFocus() || !IsTabStop(*c)); });
  if (list.empty()) return;
  const auto at = std::find(list.begin(), list.end(), current);
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  // When current is absent the start is just before the first entry going forward, or just after
  // the last going back.
  std::ptrdiff_t i = at == list.end() ? (forward ? -1 : n) : at - list.begin();
  for (std::ptrdiff_t step = 0; step < n; ++step) {
    // The added n makes C++'s negative remainder wrap: with n = 3, backward from 0 gives (-1 % 3 +
    // 3) % 3 = 2, and forward from 2 gives 0.
    i = ((forward ? i + 1 : i - 1) % n + n) % n;
    TControl* next = list[static_cast<std::size_t>(i)];
    // After n steps every entry has been tried; if only current qualifies, nothing moves.
    if (next != current && next->CanFocus() && IsTabStop(*next)) {
      next->SetFocus();
      return;
    }
  }
}

bool TForm::KeyPress(TKeyCode key, TShiftState shift) {
  // Only a graphic control that still stands on this form and can hold the
  // focus gets the key; one hidden or disabled meanwhile has lost it.
  if (FFocusedGraphic != nullptr) {
    TControl* focused = FFocusedGraphic;
    if (focused->ParentForm() == this && focused->CanFocus()) {
      // Taken before KeyDown so that a form freed by the handler is seen afterwards and not
      // touched again, not even by DialogKey.
      const TGuardedPtr<TForm> self(this);
      if (focused->KeyDown(key, shift)) return true;
      // A handler may have freed the form.
      if (!self) return true;
    } else {
      // A stale graphic focus is dropped and the key falls through to DialogKey.
      setFocusedControl(nullptr);
    }
  }
  return DialogKey(key, shift);
}

TButton* TForm::DefaultButton() const {
  // The cast is sound because the match accepts only a TButton; the first visible, enabled Default
  // button in depth-first order wins.
  return static_cast<TButton*>(FindControl(*this, [](TControl& c) {
    auto* b = dynamic_cast<TButton*>(&c);
    return b != nullptr && b->Default() && b->Enabled();
  }));
}

TButton* TForm::CancelButton() const {
  return static_cast<TButton*>(FindControl(*this, [](TControl& c) {
    auto* b = dynamic_cast<TButton*>(&c);
    return b != nullptr && b->Cancel() && b->Enabled();
  }));
}

bool TForm::DialogKey(TKeyCode key, TShiftState shift) {
  switch (key) {
    case VK_RETURN: {
      // The focused button answers Enter before the default one does.
      TButton* button = dynamic_cast<TButton*>(FActiveControl);
      // A focused button that can no longer take focus yields to the default button.
      if (button == nullptr || !button->CanFocus()) button = DefaultButton();
      if (button == nullptr) return false;
      button->Click();
      return true;
    }
    case VK_ESCAPE: {
      TButton* button = CancelButton();
      if (button == nullptr) return false;
      button->Click();
      return true;
    }
    case VK_TAB:
      // Shift reverses the direction; Tab counts as handled even when no control took the focus.
      SelectNext(FocusedControl(), !shift.Contains(ssShift));
      return true;
    default:
      return false;
  }
}

bool TForm::DialogChar(std::string_view letter) {
  // The search stops at the first visible control that accepts the character.
  TControl* taker = FindControl(*this, [letter](TControl& c) { return c.DialogChar(letter); });
  return taker != nullptr;
}

void TForm::Close() {
  // A result set earlier, such as mrOk, is kept; only an unset one becomes mrCancel.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  setVisible(false);
  CurrentBackend().HideForm(*this);
}

void TForm::SetFocus() {
  // With no peer yet, nothing is activated.
  if (Peer() != nullptr) Peer()->Activate();
}

// ---- application and screen ------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

// An unknown index falls back to the crDefault cursor, and to nullptr when that is missing too.
HCURSOR TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) return it->second;
  auto def = FCursors.find(crDefault);
  return def != FCursors.end() ? def->second : nullptr;
}

void TScreen::setCursors(int index, HCURSOR cursor) {
  FCursors[index] = std::move(cursor);
}

namespace {
// Owns the process-wide objects; they live as long as the framework library.
struct GlobalObjects {
  GlobalObjects() {
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
  }
  ~GlobalObjects() {
    // Deleted in reverse order of creation, and each pointer is cleared so later code sees null.
    delete Screen;
    Screen = nullptr;
    delete Application;
    Application = nullptr;
  }
};
}  // namespace

// Constant-initialized before globalObjects is dynamically constructed, so its constructor's
// assignments are not overwritten.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;
static GlobalObjects globalObjects;

}  // namespace vcl
