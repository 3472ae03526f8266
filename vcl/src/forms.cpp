#include "vcl/forms.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "vcl/backend.h"
#include "vcl/stdctrls.h"
#include "vcl/limits.h"
#include "vcl/typinfo.h"

namespace vcl {

const TEnumTypeInfo& FormBorderStyleTypeInfo() {
  static const TEnumTypeInfo info{
      "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
  return info;
}

const TEnumTypeInfo& BorderIconTypeInfo() {
  static const TEnumTypeInfo info{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
  return info;
}

const TEnumTypeInfo& PositionTypeInfo() {
  static const TEnumTypeInfo info{"TPosition",
                                  {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                   "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                   "poOwnerFormCenter"}};
  return info;
}

const TClassInfo& TForm::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TForm>("TForm", &TWinControl::StaticClassInfo())
          .Enum<TFormBorderStyle>("BorderStyle", FormBorderStyleTypeInfo(), &TForm::BorderStyle,
                                  &TForm::setBorderStyle, bsSizeable)
          .Set<TBorderIcons>("BorderIcons", "TBorderIcons", BorderIconTypeInfo(), &TForm::BorderIcons,
                             &TForm::setBorderIcons,
                             TBorderIcons{biSystemMenu, biMinimize, biMaximize})
          .String("Caption", &TForm::Caption, &TForm::setCaption, "TCaption")
          .Integer("ClientHeight", &TForm::ClientHeight, &TForm::setClientHeight)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Integer("ClientWidth", &TForm::ClientWidth, &TForm::setClientWidth)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Color("Color", &TForm::Color, &TForm::setColor, clBtnFace)
          .Object("Font", TFont::StaticClassInfo(), &TForm::Font)
          .Boolean("OldCreateOrder", &TForm::OldCreateOrder, &TForm::setOldCreateOrder, false)
          .Enum<TPosition>("Position", PositionTypeInfo(), &TForm::Position, &TForm::setPosition,
                           poDesigned)
          .Integer("PixelsPerInch", &TForm::PixelsPerInch, &TForm::setPixelsPerInch)
          .Boolean("ShowHint", &TForm::ShowHint, &TForm::setShowHint, false)
          .Integer("TextHeight", &TForm::TextHeight, &TForm::setTextHeight)
          .Build();
  return info;
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  setColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
}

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

void TForm::setActiveControl(TWinControl* value) {
  if (FActiveControl == value) return;
  if (FActiveControl != nullptr) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == FActiveControl) FActiveControl = nullptr;
}

TModalResult TForm::ShowModal() {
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
  if (FActiveControl != nullptr && FActiveControl->CanFocus()) {
    FActiveControl->SetFocus();
    return;
  }
  SelectNext(nullptr, true);
}

namespace {
void CollectTabOrder(const TWinControl& parent, std::vector<TWinControl*>& out) {
  std::vector<TWinControl*> children;
  for (int i = 0; i < parent.ControlCount(); ++i)
    if (auto* win = dynamic_cast<TWinControl*>(parent.Controls(i))) children.push_back(win);
  std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
    const int ka = a->TabOrder() < 0 ? INT_MAX : a->TabOrder();
    const int kb = b->TabOrder() < 0 ? INT_MAX : b->TabOrder();
    return ka < kb;
  });
  for (TWinControl* c : children) {
    out.push_back(c);
    CollectTabOrder(*c, out);
  }
}

// Depth first, in creation order: the order in which a dialog looks for the
// control that answers a key.
TControl* FindControl(const TWinControl& parent, const std::function<bool(TControl&)>& match) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    if (match(*c)) return c;
    if (auto* win = dynamic_cast<TWinControl*>(c))
      if (TControl* found = FindControl(*win, match)) return found;
  }
  return nullptr;
}
}  // namespace

std::vector<TWinControl*> TForm::TabOrderList() const {
  std::vector<TWinControl*> out;
  CollectTabOrder(*this, out);
  return out;
}

void TForm::SelectNext(TWinControl* current, bool forward) {
  std::vector<TWinControl*> list = TabOrderList();
  std::erase_if(list, [current](TWinControl* c) {
    return c != current && (!c->CanFocus() || !c->TabStop());
  });
  if (list.empty()) return;
  const auto at = std::find(list.begin(), list.end(), current);
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t i = at == list.end() ? (forward ? -1 : n) : at - list.begin();
  for (std::ptrdiff_t step = 0; step < n; ++step) {
    i = ((forward ? i + 1 : i - 1) % n + n) % n;
    TWinControl* next = list[static_cast<std::size_t>(i)];
    if (next != current && next->CanFocus() && next->TabStop()) {
      next->SetFocus();
      return;
    }
  }
}

TButton* TForm::DefaultButton() const {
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
      SelectNext(FActiveControl, !shift.Contains(ssShift));
      return true;
    default:
      return false;
  }
}

bool TForm::DialogChar(std::string_view letter) {
  TControl* taker = FindControl(*this, [letter](TControl& c) { return c.DialogChar(letter); });
  return taker != nullptr;
}

void TForm::Close() {
  if (FModalResult == mrNone) FModalResult = mrCancel;
  setVisible(false);
  CurrentBackend().HideForm(*this);
}

// ---- application and screen ------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

HCURSOR TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) return it->second;
  auto def = FCursors.find(crDefault);
  return def != FCursors.end() ? def->second : nullptr;
}

void TScreen::setCursors(int index, HCURSOR cursor) { FCursors[index] = std::move(cursor); }

namespace {
// Owns the process-wide objects; they live as long as the framework library.
struct GlobalObjects {
  GlobalObjects() {
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
  }
  ~GlobalObjects() {
    delete Screen;
    Screen = nullptr;
    delete Application;
    Application = nullptr;
  }
};
}  // namespace

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
static GlobalObjects globalObjects;

}  // namespace vcl
