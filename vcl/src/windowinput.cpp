// Input as the platform delivers it to a window: the framework, not the
// platform, decides which control gets it, keeps the control a button went
// down over, and gives a form being designed to its designer whole.

#include <algorithm>

#include "vcl/backend.h"
#include "vcl/forms.h"

namespace vcl {

namespace {

// Where a window's client area lies in its form's.
TPoint OriginInForm(const TControl& window, const TForm& form) {
  TPoint p;
  for (const TControl* c = &window; c != &form && c->Parent() != nullptr; c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  return p;
}

TMouseReply ToDesigner(TWinControl& window, TForm& form, TFormDesignHook& designer,
                       const TMouseInput& input) {
  TDesignPointer at;
  const TPoint origin = OriginInForm(window, form);
  at.Pos = {input.Pos.X + origin.X, input.Pos.Y + origin.Y};
  at.Screen = input.Screen;
  at.Shift = input.Shift;
  const THitTest hit = form.DeepHitTest(at.Pos);
  at.Target = hit.Control;
  at.Local = hit.Local;
  bool used = false;
  switch (input.Action) {
    case TMouseAction::Down:
      used = designer.DesignMouseDown(input.Button, at);
      break;
    case TMouseAction::DoubleClick:
      used = designer.DesignDblClick(at);
      break;
    case TMouseAction::Up:
      used = designer.DesignMouseUp(input.Button, at);
      break;
    case TMouseAction::Move:
      used = designer.DesignMouseMove(at);
      break;
    case TMouseAction::Wheel:
      used = designer.DesignMouseWheel(input.WheelDelta, at);
      break;
    case TMouseAction::ContextMenu:
      used = designer.DesignContextMenu(at);
      break;
  }
  // The press may have ended the designer's hold on the form.
  TMouseReply reply{used, crArrow};
  if (form.Designer() == &designer) reply.Cursor = designer.DesignCursor(at);
  return reply;
}

bool IsLetterOrDigit(TKeyCode key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

}  // namespace

TMouseReply TWinControl::WindowMouse(const TMouseInput& input) {
  TForm* form = ParentForm();
  if (form != nullptr && form->Designer() != nullptr)
    return ToDesigner(*this, *form, *form->Designer(), input);
  const THitTest hit = HitTest(input.Pos);
  TMouseReply reply{true, hit.Control->EffectiveCursor()};
  // The control that took the press gets the moves and the release, wherever
  // they happen.
  auto inCapture = [&](TControl& target) {
    const TPoint origin = OriginInForm(target, *form);
    const TPoint mine = OriginInForm(*this, *form);
    return TPoint{input.Pos.X + mine.X - origin.X, input.Pos.Y + mine.Y - origin.Y};
  };
  TControl* captured = form != nullptr ? form->MouseCapture() : nullptr;
  switch (input.Action) {
    case TMouseAction::Down:
    case TMouseAction::DoubleClick:
      if (form != nullptr) form->setMouseCapture(hit.Control);
      hit.Control->DoMouseDown(input.Button, input.Shift, hit.Local.X, hit.Local.Y);
      break;
    case TMouseAction::Up: {
      const bool last = !input.Shift.Contains(ssLeft) && !input.Shift.Contains(ssRight) &&
                        !input.Shift.Contains(ssMiddle);
      if (last && form != nullptr) form->setMouseCapture(nullptr);
      if (captured == nullptr) break;
      const TPoint local = inCapture(*captured);
      captured->DoMouseUp(input.Button, input.Shift, local.X, local.Y);
      break;
    }
    case TMouseAction::Move:
      if (captured != nullptr) {
        const TPoint local = inCapture(*captured);
        captured->DoMouseMove(input.Shift, local.X, local.Y);
      } else {
        hit.Control->DoMouseMove(input.Shift, hit.Local.X, hit.Local.Y);
      }
      break;
    case TMouseAction::Wheel:
    case TMouseAction::ContextMenu:
      // No control of the framework scrolls, and links open their menu on
      // the right button's press: the platform may pass these on.
      reply.Used = false;
      break;
  }
  return reply;
}

// ---- forms -------------------------------------------------------------------

TControl* TForm::MouseCapture() const {
  return FMouseCapture.get();
}

void TForm::setMouseCapture(TControl* value) {
  FMouseCapture = value;
}

bool TForm::WindowKeyDown(TKeyCode key, TShiftState shift, bool repeated) {
  if (FDesigner != nullptr) return FDesigner->DesignKeyDown(key, shift);
  switch (key) {
    case VK_TAB:
      SelectNext(FocusedControl(), !shift.Contains(ssShift));
      return true;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_APPS:
    case VK_F10: {
      // A key held down over a focused link repeats; it activates once.
      const TControl* focused = FocusedControl();
      if (repeated && focused != nullptr && dynamic_cast<const TWinControl*>(focused) == nullptr)
        return true;
      return KeyPress(key, shift);
    }
    default:
      break;
  }
  if (shift.Contains(ssAlt) && IsLetterOrDigit(key)) {
    const char letter =
        key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : static_cast<char>(key);
    return DialogChar(std::string(1, letter));
  }
  return false;
}

bool TForm::WindowCloseQuery() {
  return FDesigner == nullptr || FDesigner->DesignCloseQuery();
}

void TForm::setDesigner(TFormDesignHook* value) {
  if (FDesigner == value) return;
  FDesigner = value;
  setMouseCapture(nullptr);
  // The window becomes one surface, or a form that runs again.
  PeerStateChanged();
  Invalidate();
}

void TForm::PaintOverlay(TCanvas& canvas) {
  if (FDesigner != nullptr) FDesigner->PaintDesignOverlay(canvas);
}

void TForm::setShownAt(std::optional<TPoint> value) {
  if (FShownAt == value) return;
  FShownAt = value;
  if (Peer() != nullptr) Peer()->BoundsChanged();
}

}  // namespace vcl
