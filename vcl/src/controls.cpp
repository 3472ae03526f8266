#include "vcl/controls.h"

#include <algorithm>

#include "backend/backend.h"
#include "vcl/limits.h"
#include "vcl/typinfo.h"

namespace vcl {

const TEnumTypeInfo& AlignTypeInfo() {
  static const TEnumTypeInfo info{
      "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
  return info;
}

const TEnumTypeInfo& DragModeTypeInfo() {
  static const TEnumTypeInfo info{"TDragMode", {"dmManual", "dmAutomatic"}};
  return info;
}

// ---- TControl --------------------------------------------------------------

const TClassInfo& TControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TControl>("TControl", &TComponent::StaticClassInfo())
          .Integer("Left", &TControl::Left, &TControl::setLeft)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Integer("Top", &TControl::Top, &TControl::setTop)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Integer("Width", &TControl::Width, &TControl::setWidth)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Integer("Height", &TControl::Height, &TControl::setHeight)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .String("Hint", &TControl::Hint, &TControl::setHint)
          .Build();
  return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  if (FParent != nullptr) FParent->RemoveControl(this);
}

void TControl::setParent(TWinControl* value) {
  if (FParent == value) return;
  if (value == this) throw Exception("A control cannot be its own parent");
  if (FParent != nullptr) {
    if (!FParent->IsDestroying()) Invalidate();  // the area it leaves
    TWinControl* old = FParent;
    FParent = nullptr;
    old->RemoveControl(this);
  }
  FParent = value;
  if (value != nullptr) {
    value->InsertControl(this);
    if (FParentFont) ParentFontChanged();
    if (FParentColor) ParentColorChanged();
    if (FParentShowHint) ParentShowHintChanged();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Within these, edges and origins computed from them cannot overflow.
  left = ClampCoordinate(left);
  top = ClampCoordinate(top);
  width = ClampCoordinate(width);
  height = ClampCoordinate(height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  // The old place needs repainting as well as the new one.
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  Resize();
  if (FParent != nullptr && FAlign != alNone && !IsLoading()) FParent->AlignControls();
}

TPoint TControl::ClientOrigin() const {
  TPoint p{FLeft, FTop};
  if (FParent == nullptr) return p;  // a top-level window: its position is on screen
  TPoint o = FParent->ClientOrigin();
  return {o.X + p.X, o.Y + p.Y};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {o.X + p.X, o.Y + p.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::setText(const std::string& value) {
  if (FText == value) return;
  FText = value;
  Invalidate();
}

void TControl::setShowHint(bool value) {
  FParentShowHint = false;
  if (FShowHint == value) return;
  FShowHint = value;
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i) win->Controls(i)->ParentShowHintChanged();
}

void TControl::setParentShowHint(bool value) {
  if (FParentShowHint == value) return;
  FParentShowHint = value;
  if (value) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
  if (FParentShowHint && FParent != nullptr) FShowHint = FParent->ShowHint();
}

void TControl::setCursor(TCursor value) { FCursor = value; }

void TControl::setVisible(bool value) {
  if (FVisible == value) return;
  // Hiding needs the area repainted before the control stops painting.
  if (!value) Invalidate();
  FVisible = value;
  if (value) Invalidate();
  if (FParent != nullptr && FAlign != alNone && !IsLoading()) FParent->AlignControls();
}

void TControl::setEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Invalidate();
}

void TControl::setAlign(TAlign value) {
  if (FAlign == value) return;
  FAlign = value;
  if (FParent != nullptr && !IsLoading()) FParent->AlignControls();
}

void TControl::setColor(TColor value) {
  FParentColor = false;
  if (FColor == value) return;
  FColor = value;
  Invalidate();
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i) win->Controls(i)->ParentColorChanged();
}

void TControl::setParentColor(bool value) {
  if (FParentColor == value) return;
  FParentColor = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || FParent == nullptr) return;
  if (FColor != FParent->Color()) {
    FColor = FParent->Color();
    Invalidate();
  }
}

void TControl::setParentFont(bool value) {
  if (FParentFont == value) return;
  FParentFont = value;
  if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || FParent == nullptr) return;
  FCopyingParentFont = true;
  try {
    FFont->Assign(FParent->Font());
  } catch (...) {
    FCopyingParentFont = false;
    throw;
  }
  FCopyingParentFont = false;
  Invalidate();
}

void TControl::FontChanged() {
  // A font changed by hand no longer follows the parent's.
  if (!FCopyingParentFont) FParentFont = false;
  Invalidate();
}

void TControl::Invalidate() {
  if (FParent != nullptr && FVisible) FParent->InvalidateChild(this);
}

void TControl::Repaint() { Invalidate(); }

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) FMouseDownLeft = true;
  if (FOnMouseDown) FOnMouseDown(this, button, shift, x, y);
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool click =
      button == mbLeft && FMouseDownLeft && ClientRect().Contains(TPoint{x, y}) && FEnabled;
  if (button == mbLeft) FMouseDownLeft = false;
  if (FOnMouseUp) {
    // The handler may free the control (and its form).
    const auto alive = AliveToken();
    FOnMouseUp(this, button, shift, x, y);
    if (alive.expired()) return;
  }
  if (click) Click();
}

void TControl::DoMouseMove(TShiftState shift, int x, int y) {
  if (FOnMouseMove) FOnMouseMove(this, shift, x, y);
}

// ---- TGraphicControl -------------------------------------------------------

const TClassInfo& TGraphicControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo()).Build();
  return info;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintTo(TCanvas& canvas) {
  struct Lend {
    TCanvas*& slot;
    ~Lend() { slot = nullptr; }
  } lend{FCanvas};
  FCanvas = &canvas;
  Paint();
}

// ---- TWinControl -----------------------------------------------------------

const TClassInfo& TWinControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TWinControl>("TWinControl", &TControl::StaticClassInfo()).Build();
  return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  SetComponentStateFlag(csDestroying, true);
  // Children that outlive their parent (owned elsewhere) lose it.
  while (!FControls.empty()) FControls.back()->setParent(nullptr);
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return FControls[static_cast<std::size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  if (control == nullptr) return;
  if (control->Parent() != this) {
    control->setParent(this);  // comes back here with the parent set
    return;
  }
  if (control->FInParentList) return;
  FControls.push_back(control);
  control->FInParentList = true;
}

void TWinControl::RemoveControl(TControl* control) {
  // From the back: controls mostly go in the reverse order they came.
  auto rit = std::find(FControls.rbegin(), FControls.rend(), control);
  if (rit == FControls.rend()) return;
  auto it = std::next(rit).base();
  if (!IsDestroying()) control->Invalidate();
  FControls.erase(it);
  control->FInParentList = false;
  if (control->Parent() == this) control->setParent(nullptr);
}

TControl* TWinControl::ControlAtPos(TPoint p) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(p)) return *it;
  return nullptr;
}

void TWinControl::setBorderWidth(int value) {
  value = std::clamp(value, 0, MaxCoordinate);
  if (FBorderWidth == value) return;
  FBorderWidth = value;
  AlignControls();
  Invalidate();
}

void TWinControl::AlignControls() {
  TRect r = ClientRect();
  r.Left += FBorderWidth;
  r.Top += FBorderWidth;
  r.Right -= FBorderWidth;
  r.Bottom -= FBorderWidth;
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : FControls) {
      if (c->Align() != pass || !c->Visible()) continue;
      switch (pass) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
          r.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          r.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
          r.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
          r.Right -= c->Width();
          break;
        default:
          c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
          break;
      }
    }
  }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized && !IsLoading()) AlignControls();
}

void TWinControl::Invalidate() {
  if (Parent() != nullptr)
    TControl::Invalidate();
  else
    InvalidateChild(nullptr);
}

void TWinControl::InvalidateChild(TControl* child) {
  // A parented window passes the request up; the top-level window asks the
  // platform to repaint what the child covers.
  if (Parent() != nullptr) {
    if (Visible()) Parent()->InvalidateChild(this);
    return;
  }
  CurrentBackend().InvalidateRect(*this, child != nullptr ? child->BoundsRect() : ClientRect());
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : FControls) c->ParentFontChanged();
}

void TWinControl::ParentFontChanged() {
  TControl::ParentFontChanged();
  for (TControl* c : FControls) c->ParentFontChanged();
}

void TWinControl::ParentColorChanged() {
  TControl::ParentColorChanged();
  for (TControl* c : FControls) c->ParentColorChanged();
}

void TWinControl::ParentShowHintChanged() {
  TControl::ParentShowHintChanged();
  for (TControl* c : FControls) c->ParentShowHintChanged();
}

}  // namespace vcl
