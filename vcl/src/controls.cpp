#include "vcl/controls.h"

#include <algorithm>

#include "childindex.h"
#include "occlusion.h"
#include "vcl/backend.h"
#include "vcl/forms.h"
#include "vcl/limits.h"
#include "vcl/sysutils.h"
#include "vcl/typinfo.h"

namespace vcl {

TRect TRect::Intersection(const TRect& r) const {
  TRect out{std::max(Left, r.Left), std::max(Top, r.Top), std::min(Right, r.Right),
            std::min(Bottom, r.Bottom)};
  if (out.Right < out.Left) out.Right = out.Left;
  if (out.Bottom < out.Top) out.Bottom = out.Top;
  return out;
}

TRect TRect::Union(const TRect& r) const {
  if (r.Empty()) return *this;
  if (Empty()) return r;
  return {std::min(Left, r.Left), std::min(Top, r.Top), std::max(Right, r.Right),
          std::max(Bottom, r.Bottom)};
}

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

TControl::TControl(TComponent* owner) : TComponent(owner) {
  FFont.OnChange = [this] { FontChanged(); };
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
  const TRect old = BoundsRect();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (FParent != nullptr) FParent->ChildMoved(this, old);
  Invalidate();
  Resize();
  if (FParent != nullptr && FAlign != alNone && !IsLoading()) FParent->AlignControls();
}

TPoint TControl::ClientOrigin() const {
  TPoint p{FLeft, FTop};
  if (FParent == nullptr) {
    // A top-level window: its position is on screen, where its form is shown.
    if (const auto* form = dynamic_cast<const TForm*>(this)) return form->ShownAt();
    return p;
  }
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
  TextChanged();
}

bool TControl::IsAccelerator(std::string_view letter) const {
  const std::string marked = AcceleratorOf(FText);
  return !marked.empty() && SameTextFolded(marked, letter);
}

TCursor TControl::EffectiveCursor() const {
  // The mouse goes past a disabled control (and everything inside it) to
  // the window beneath.
  const TControl* start = this;
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Enabled()) start = c->Parent();
  for (const TControl* c = start; c != nullptr; c = c->Parent())
    if (c->Cursor() != crDefault) return c->Cursor();
  return crDefault;
}

TWinControl* TControl::HostWindow() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (auto* win = dynamic_cast<const TWinControl*>(c); win != nullptr && win->HandleAllocated())
      return const_cast<TWinControl*>(win);
  return nullptr;
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->Parent() != nullptr) c = c->Parent();
  // Only forms stand at the top of a window tree that is shown.
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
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

void TControl::setCursor(TCursor value) {
  FCursor = value;
}

void TControl::setVisible(bool value) {
  if (FVisible == value) return;
  // Hiding needs the area repainted before the control stops painting.
  if (!value) Invalidate();
  FVisible = value;
  if (value) Invalidate();
  if (!value) DropFocus();
  VisibleChanged();
  if (FParent != nullptr && FAlign != alNone && !IsLoading()) FParent->AlignControls();
}

void TControl::setEnabled(bool value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Invalidate();
  if (!value) {
    FMouseDownLeft = false;
    DropFocus();
  }
  EnabledChanged();
  AccessibilityChanged(TAccessibleChange::State);
}

void TControl::DropFocus() {
  // A graphic control that can no longer hold the focus lets it go; the
  // platform takes care of windowed ones.
  if (dynamic_cast<TWinControl*>(this) != nullptr) return;
  TForm* form = ParentForm();
  if (form != nullptr && form->FocusedControl() == this) form->setFocusedControl(nullptr);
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
  {
    const TValueRollback copying(FCopyingParentFont, true);
    FFont.Assign(FParent->Font());
  }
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

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A disabled control takes no mouse input: no click, no menu.
  if (!FEnabled) return;
  if (button == mbLeft) FMouseDownLeft = true;
  if (FOnMouseDown) FOnMouseDown(this, button, shift, x, y);
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!FEnabled) {
    FMouseDownLeft = false;
    return;
  }
  const bool click =
      button == mbLeft && FMouseDownLeft && ClientRect().Contains(TPoint{x, y}) && FEnabled;
  if (button == mbLeft) FMouseDownLeft = false;
  if (FOnMouseUp) {
    // The handler may free the control (and its form).
    const TGuardedPtr<TControl> self(this);
    FOnMouseUp(this, button, shift, x, y);
    if (!self) return;
  }
  if (click) Click();
}

void TControl::DoMouseMove(TShiftState shift, int x, int y) {
  if (!FEnabled) return;
  if (FOnMouseMove) FOnMouseMove(this, shift, x, y);
}

// ---- keyboard focus and assistive technology --------------------------------

bool TControl::CanFocus() const {
  if (!AcceptsFocus()) return false;
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TControl::SetFocus() {
  TForm* form = ParentForm();
  if (form == nullptr || !CanFocus()) return;
  form->setFocusedControl(this);
  // The window that paints the control takes the platform's keyboard focus,
  // so that keys come to the form; then a screen reader hears of the focus.
  if (TWinControl* host = HostWindow(); host != nullptr && host->Peer() != nullptr)
    host->Peer()->SetFocus();
  AccessibilityChanged(TAccessibleChange::Focus);
}

bool TControl::Focused() const {
  const TForm* form = ParentForm();
  return form != nullptr && form->FocusedControl() == this;
}

void TControl::AccessibilityChanged(TAccessibleChange change) {
  CurrentBackend().AccessibilityChanged(*this, change);
}

// ---- TGraphicControl -------------------------------------------------------

const TClassInfo& TGraphicControl::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo()).Build();
  return info;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintInParent(TCanvas& canvas, const TRect& /*region*/) {
  // Each control starts from a fresh canvas state.
  canvas.setFont(Font());
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(Color());
  PaintTo(canvas);
}

void TGraphicControl::PaintTo(TCanvas& canvas) {
  // The canvas is lent for the paint only; a handler run by the paint may
  // free the control, which then must not be touched again.
  const TGuardedPtr<TGraphicControl> self(this);
  {
    const TValueRollback<TCanvas*> lend(*this, FCanvas, &canvas);
    Paint();
  }
  if (!self) return;
  // A control that holds the keyboard focus shows where it is.
  if (AcceptsFocus() && Focused() && CanFocus()) canvas.DrawFocusRect(FocusRect());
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
  // Children that outlive their parent (owned elsewhere) lose it, and their
  // windows go before this one.
  while (!FControls.empty()) FControls.back()->setParent(nullptr);
  FPeer.reset();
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
  ChildrenMoved();
  // A windowed child joining a window that is already on screen gets its own.
  if (FPeer != nullptr)
    if (auto* win = dynamic_cast<TWinControl*>(control)) win->HandleNeeded();
}

void TWinControl::RemoveControl(TControl* control) {
  // From the back: controls mostly go in the reverse order they came.
  auto rit = std::find(FControls.rbegin(), FControls.rend(), control);
  if (rit == FControls.rend()) return;
  auto it = std::next(rit).base();
  if (!IsDestroying()) control->Invalidate();
  FControls.erase(it);
  control->FInParentList = false;
  ChildrenMoved();
  if (auto* win = dynamic_cast<TWinControl*>(control)) win->DestroyHandle();
  if (control->Parent() == this) control->setParent(nullptr);
}

TControl* TWinControl::ControlAtPos(TPoint p) const {
  const std::vector<TControl*> here = ChildrenIn({p.X, p.Y, p.X + 1, p.Y + 1});
  return here.empty() ? nullptr : here.back();
}

void TWinControl::ChildrenMoved() {
  FChildIndex.reset();
}

void TWinControl::ChildMoved(TControl* child, const TRect& old) {
  if (FChildIndex == nullptr) return;
  // A control dragged across a window of many moves one entry of the index,
  // instead of making the next paint index every child again.
  const auto it = std::find(FControls.begin(), FControls.end(), child);
  if (it == FControls.end() ||
      !FChildIndex->Move(static_cast<int>(it - FControls.begin()), old, child->BoundsRect()))
    FChildIndex.reset();
}

void TWinControl::SetChildOrder(TControl* child, int order) {
  const auto it = std::find(FControls.begin(), FControls.end(), child);
  if (it == FControls.end()) return;
  const int from = static_cast<int>(it - FControls.begin());
  order = std::clamp(order, 0, static_cast<int>(FControls.size()) - 1);
  if (from == order) return;
  auto at = [&](int i) { return FControls.begin() + i; };
  if (from < order)
    std::rotate(at(from), at(from + 1), at(order + 1));
  else
    std::rotate(at(order), at(from), at(from + 1));
  ChildrenMoved();
  child->Invalidate();
}

std::vector<TControl*> TWinControl::ChildrenIn(const TRect& area) const {
  std::vector<TControl*> out;
  // A few children are quicker to scan than to index.
  constexpr std::size_t kIndexFrom = 32;
  if (FControls.size() < kIndexFrom) {
    for (TControl* c : FControls)
      if (c->Visible() && c->BoundsRect().Intersects(area)) out.push_back(c);
    return out;
  }
  if (FChildIndex == nullptr) FChildIndex = std::make_unique<TChildIndex>(FControls);
  const std::vector<int>& candidates = FChildIndex->Candidates(area);
  out.reserve(candidates.size());
  for (int i : candidates) {
    TControl* c = FControls[static_cast<std::size_t>(i)];
    if (c->Visible() && c->BoundsRect().Intersects(area)) out.push_back(c);
  }
  return out;
}

void TWinControl::setBorderWidth(int value) {
  value = std::clamp(value, 0, MaxCoordinate);
  if (FBorderWidth == value) return;
  FBorderWidth = value;
  AlignControls();
  Invalidate();
}

TRect TWinControl::AlignRect() const {
  TRect r = ClientRect();
  r.Left += FBorderWidth;
  r.Top += FBorderWidth;
  r.Right -= FBorderWidth;
  r.Bottom -= FBorderWidth;
  return r;
}

void TWinControl::AlignControls() {
  TRect r = AlignRect();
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
  const bool moved = left != Left() || top != Top();
  TControl::SetBounds(left, top, width, height);
  if (FPeer != nullptr && (resized || moved)) FPeer->BoundsChanged();
  if (resized && !IsLoading()) AlignControls();
}

void TWinControl::Invalidate() {
  if (FPeer != nullptr || Parent() == nullptr)
    InvalidateRect(ClientRect());
  else
    TControl::Invalidate();
}

void TWinControl::InvalidateRect(const TRect& rect) {
  if (rect.Empty()) return;
  if (FPeer != nullptr) {
    FPeer->Invalidate(rect);
    return;
  }
  if (Parent() == nullptr) {
    CurrentBackend().InvalidateRect(*this, rect);
    return;
  }
  // Only what shows through this window's own bounds, in the parent's terms.
  if (!Visible()) return;
  const TRect inParent = rect.Intersection(ClientRect()).Offset(Left(), Top());
  Parent()->InvalidateRect(inParent);
}

void TWinControl::InvalidateChild(TControl* child) {
  InvalidateRect(child != nullptr ? child->BoundsRect() : ClientRect());
}

// ---- the platform window ----------------------------------------------------

std::unique_ptr<TWindowPeer> TWinControl::CreatePeer(TBackend& backend) {
  return backend.CreateContainerPeer(*this);
}

void TWinControl::HandleNeeded() {
  if (FPeer == nullptr) {
    // A child's window lives inside its parent's: the parent's comes first.
    if (Parent() != nullptr && !Parent()->HandleAllocated()) return;
    FPeer = CreatePeer(CurrentBackend());
    if (FPeer == nullptr) return;
  }
  for (TControl* c : FControls)
    if (auto* win = dynamic_cast<TWinControl*>(c)) win->HandleNeeded();
}

void TWinControl::DestroyHandle() {
  if (FPeer == nullptr) return;
  for (TControl* c : FControls)
    if (auto* win = dynamic_cast<TWinControl*>(c)) win->DestroyHandle();
  FPeer.reset();
}

void TWinControl::PeerStateChanged() {
  if (FPeer != nullptr) FPeer->StateChanged();
}

void TWinControl::TextChanged() {
  if (FPeer != nullptr) FPeer->TextChanged();
}

void TWinControl::VisibleChanged() {
  if (FPeer != nullptr) FPeer->VisibleChanged();
}

void TWinControl::EnabledChanged() {
  if (FPeer != nullptr) FPeer->EnabledChanged();
}

// ---- painting ---------------------------------------------------------------

void TWinControl::Paint(TCanvas& canvas, const TRect& region) {
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(Color());
  canvas.FillRect(region);
}

namespace {
// A window painting many controls asks the processor to start loading each
// control a few places ahead into its cache, so that memory waits overlap
// the painting of the controls before it. What a control's paint reads of it
// lies within its first bytes. Only a hint: it changes nothing.
constexpr std::size_t kPaintAhead = 3;
constexpr std::size_t kControlBytes = 1024;

void LoadAhead(const TControl* control) {
  if (control == nullptr) return;
  const auto* p = reinterpret_cast<const char*>(control);
  for (std::size_t i = 0; i < kControlBytes; i += 64) __builtin_prefetch(p + i);
}
}  // namespace

namespace {
// Where transparent controls stacked too deep are drawn (see TStackedLayers):
// child i only in Pieces[From[i]] to Pieces[To[i] - 1], unless From is empty
// or From[i] is kWhole.
struct TStackPlan {
  static constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
  std::vector<TRect> Pieces;
  std::vector<std::size_t> From, To;
  bool Pieced(std::size_t i) const { return !From.empty() && From[i] != kWhole; }
};

// `shown`: where each child can be seen, with `opaque` ones left out.
TStackPlan PlanStack(TCanvas& canvas, const std::vector<TGuardedPtr<TControl>>& children,
                     const std::vector<TRect>& shown, const std::vector<bool>& opaque,
                     const TWinControl& parent, const TRect& area) {
  TStackPlan plan;
  const std::size_t count = children.size();
  auto transparent = [&](std::size_t i) {
    const TControl* c = children[i];
    return c != nullptr && c->Parent() == &parent && !opaque[i] && c->Visible() &&
           !shown[i].Empty();
  };
  std::vector<TRect> bounds;
  std::int64_t stacked = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!transparent(i)) continue;
    bounds.push_back(shown[i]);
    const TRect seen = shown[i].Intersection(area);
    if (!seen.Empty()) stacked += std::int64_t{seen.Width()} * seen.Height();
  }
  // Fewer layers than that cannot use up any square's allowance.
  if (stacked <= std::int64_t{MaxStackedLayers} * 64 * 64) return plan;
  // Only what can be seen is worth the allowance (a paint that shows
  // nothing, such as the one that lets controls take their size, asks none).
  TRect seen = area;
  if (const std::optional<TRect> visible = canvas.Device().VisibleBounds())
    seen = seen.Intersection(*visible);
  if (seen.Empty()) return plan;
  TStackedLayers layers(seen, bounds);
  plan.From.assign(count, TStackPlan::kWhole);
  plan.To.assign(count, TStackPlan::kWhole);
  std::vector<TRect> ink;
  for (std::size_t i = count; i-- > 0;) {
    if (!transparent(i) || !layers.Crowded(shown[i])) continue;
    TControl* c = children[i];
    // Where its ink lies: painted without drawing anything.
    ink.clear();
    if (!canvas.Device().BeginInk(ink)) break;
    {
      struct TEnd {
        TCanvasDevice& Device;
        ~TEnd() { Device.EndInk(); }
      } end{canvas.Device()};
      TCanvas::TOriginGuard guard(canvas, c->Left(), c->Top(), c->Width(), c->Height());
      canvas.Device().IntersectClip(shown[i].Offset(-c->Left(), -c->Top()));
      c->PaintInParent(canvas, area.Offset(-c->Left(), -c->Top()));
    }
    const std::size_t first = plan.Pieces.size();
    if (!layers.Take(ink, shown[i], plan.Pieces)) {
      plan.From[i] = first;
      plan.To[i] = plan.Pieces.size();
    }
  }
  return plan;
}
}  // namespace

void TWinControl::PaintWindow(TCanvas& canvas, const TRect& region) {
  const TRect area = region.Intersection(ClientRect());
  if (area.Empty()) return;
  Paint(canvas, area);
  // A handler run by a paint may free or move controls; take the list first
  // and check that each one still lives and is still a child before painting it.
  const std::vector<TControl*> found = ChildrenIn(area);
  const std::vector<TGuardedPtr<TControl>> children(found.begin(), found.end());
  const std::size_t count = children.size();
  // What opaque controls painted later hide is not painted. Worked out
  // before any child paints; a child that resizes as it paints invalidates
  // what it leaves, so a later paint shows what it uncovered.
  std::vector<TRect> shown(count);
  std::vector<bool> opaque(count);
  {
    const TRect client = ClientRect();
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
      const TControl* c = children[i];
      shown[i] = c->BoundsRect().Intersection(client);
      opaque[i] = c->ControlStyle().Contains(csOpaque);
      any = any || opaque[i];
    }
    if (any) shown = UncoveredBounds(shown, opaque);
  }
  const TStackPlan stack = PlanStack(canvas, children, shown, opaque, *this, area);
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kPaintAhead < count) LoadAhead(children[i + kPaintAhead]);
    TControl* c = children[i];
    if (c == nullptr || c->Parent() != this) continue;
    if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
    if (shown[i].Empty()) continue;
    const bool pieced = stack.Pieced(i);
    if (pieced && stack.From[i] == stack.To[i]) continue;
    TCanvas::TOriginGuard guard(canvas, c->Left(), c->Top(), c->Width(), c->Height());
    if (shown[i] != c->BoundsRect())
      canvas.Device().IntersectClip(shown[i].Offset(-c->Left(), -c->Top()));
    if (pieced) {
      std::vector<TRect> own(stack.Pieces.begin() + static_cast<std::ptrdiff_t>(stack.From[i]),
                             stack.Pieces.begin() + static_cast<std::ptrdiff_t>(stack.To[i]));
      for (TRect& p : own) p = p.Offset(-c->Left(), -c->Top());
      canvas.Device().IntersectClip(own);
    }
    c->PaintInParent(canvas, area.Offset(-c->Left(), -c->Top()));
  }
}

void TWinControl::PaintInParent(TCanvas& canvas, const TRect& region) {
  // A window of its own paints itself.
  if (FPeer == nullptr) PaintWindow(canvas, region);
}

THitTest TWinControl::HitTest(TPoint p) {
  TControl* child = ControlAtPos(p);
  if (child == nullptr) return {this, p};
  const TPoint local{p.X - child->Left(), p.Y - child->Top()};
  if (auto* win = dynamic_cast<TWinControl*>(child); win != nullptr && win->HandleAllocated())
    return {child, local};
  return child->HitTest(local);
}

THitTest TWinControl::DeepHitTest(TPoint p) {
  THitTest hit = HitTest(p);
  // A windowed child answers for its own area: ask it in turn.
  while (auto* win = dynamic_cast<TWinControl*>(hit.Control)) {
    if (win == this) break;
    const THitTest inner = win->HitTest(hit.Local);
    if (inner.Control == win) break;
    hit = inner;
  }
  return hit;
}

// ---- focus ------------------------------------------------------------------

void TWinControl::SetFocus() {
  TForm* form = ParentForm();
  if (form != nullptr) form->setActiveControl(this);
  if (FPeer != nullptr) FPeer->SetFocus();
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
