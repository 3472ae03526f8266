/*
 * Keeps the installed backend in a static slot and falls back to a headless backend created on
 * first use. Painting fills a window's background, or a panel's face with its bevel and centred
 * caption, and then paints its children in list order, recursing into windowed children.
 * Hit-testing descends through ControlAtPos, moving the point into each child's co-ordinates, and
 * cursor lookup climbs the parent chain.
 */
#include "backend/backend.h"

#include "backend/headless/headless.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

namespace vcl {

TCanvasDevice::~TCanvasDevice() = default;
TBackend::~TBackend() = default;

namespace {
// A function-local static is initialised on first call, so the slot is usable from any translation
// unit's static initialisers.
TBackend*& BackendSlot() {
  static TBackend* backend = nullptr;
  return backend;
}

THeadlessBackend& DefaultBackend() {
  // Never destroyed: windows may still report to it while statics go away.
  static auto* backend = [] {
    auto* b = new THeadlessBackend;
    b->EchoMessageBoxes = true;
    b->RecordInvalidations = false;
    return b;
  }();
  return *backend;
}

void PaintPanelFace(TPanel& panel, TCanvas& canvas) {
  const TRect r = panel.ClientRect();
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(panel.Color());
  canvas.FillRect(r);
  // Raised puts the light colour top and left and the dark colour bottom and right; lowered swaps
  // them; any other bevel draws no frame. For r = {0,0,100,20}: top {0,0,100,1}, left {0,0,1,20},
  // bottom {0,19,100,20}, right {99,0,100,20}.
  if (panel.BevelOuter() == bvRaised || panel.BevelOuter() == bvLowered) {
    const bool raised = panel.BevelOuter() == bvRaised;
    const TColor light = raised ? clBtnHighlight : clBtnShadow;
    const TColor dark = raised ? clBtnShadow : clBtnHighlight;
    canvas.Brush()->setColor(light);
    canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    canvas.Brush()->setColor(dark);
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
  }
  if (!panel.Caption().empty()) {
    canvas.setFont(panel.Font());
    // A clear brush lets the caption lie over the face just filled instead of painting a
    // background box.
    canvas.Brush()->setStyle(bsClear);
    TRect text = r;
    canvas.DrawText(panel.Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

void PaintChildren(TWinControl& window, TCanvas& canvas) {
  // A handler run by a paint may free or move controls; take the list first
  // and check that each one still lives and is still a child before painting it.
  std::vector<std::pair<TControl*, std::weak_ptr<const void>>> children;
  children.reserve(static_cast<std::size_t>(window.ControlCount()));
  for (int i = 0; i < window.ControlCount(); ++i) {
    TControl* c = window.Controls(i);
    children.emplace_back(c, c->AliveToken());
  }
  // An expired token means the control was freed after the list was taken; a changed parent means
  // it was moved away.
  for (const auto& [c, alive] : children) {
    if (alive.expired() || c->Parent() != &window) continue;
    if (!c->Visible() || c->Width() <= 0 || c->Height() <= 0) continue;
    TCanvas::TOriginGuard guard(canvas, c->Left(), c->Top(), c->Width(), c->Height());
    if (auto* graphic = dynamic_cast<TGraphicControl*>(c)) {
      // Each control starts from a fresh canvas state.
      canvas.setFont(graphic->Font());
      canvas.Brush()->setStyle(bsSolid);
      canvas.Brush()->setColor(graphic->Color());
      graphic->PaintTo(canvas);
    } else if (auto* win = dynamic_cast<TWinControl*>(c)) {
      // Recursion paints nested windows and their children with the same canvas inside this
      // child's guard.
      PaintWindow(*win, canvas);
    }
  }
}
}  // namespace

TBackend& CurrentBackend() {
  TBackend* b = BackendSlot();
  // An empty slot, including after SetBackend(nullptr), means the headless default.
  return b != nullptr ? *b : DefaultBackend();
}

TBackend* SetBackend(TBackend* backend) {
  TBackend* previous = BackendSlot();
  BackendSlot() = backend;
  return previous;
}

void PaintWindow(TWinControl& window, TCanvas& canvas) {
  if (auto* panel = dynamic_cast<TPanel*>(&window)) {
    PaintPanelFace(*panel, canvas);
  } else {
    canvas.Brush()->setStyle(bsSolid);
    canvas.Brush()->setColor(window.Color());
    canvas.FillRect(window.ClientRect());
  }
  PaintChildren(window, canvas);
}

THitTest ControlAtPoint(TWinControl& window, TPoint p) {
  THitTest hit{&window, p};
  TWinControl* current = &window;
  for (;;) {
    // Each step moves the point into the found child's co-ordinates: a child at (10,20) turns
    // (15,25) into (5,5). The walk stops at a non-windowed control or where no child lies under
    // the point.
    TControl* child = current->ControlAtPos(hit.Local);
    if (child == nullptr) return hit;
    hit.Control = child;
    hit.Local = {hit.Local.X - child->Left(), hit.Local.Y - child->Top()};
    auto* win = dynamic_cast<TWinControl*>(child);
    if (win == nullptr) return hit;
    current = win;
  }
}

TCursor EffectiveCursor(const TControl& control) {
  // The first non-default cursor from the control up through its parents wins; crDefault is
  // returned only when every ancestor has it too.
  for (const TControl* c = &control; c != nullptr; c = c->Parent())
    if (c->Cursor() != crDefault) return c->Cursor();
  return crDefault;
}

}  // namespace vcl
