// The designed form's mouse and keys: place, select, drag to move, grab
// handles to size, rubber bands, arrow keys, and the marks painted over it.

#include <algorithm>
#include <cstdlib>

#include "formdesigner.h"
#include "vcl/graphics.h"

namespace designhost {

using vcl::TPoint;
using vcl::TRect;

namespace {

// Takes two corners in any order and makes Right and Bottom exclusive, so both points lie inside
// the result. For example, (10,5) and (3,8) give {3,5,11,9}, and a press that has not moved still
// gives a 1×1 rectangle.
TRect Normalized(TPoint a, TPoint b) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1};
}

// Grows every side by the given amount. A negative amount shrinks the rectangle, which is how the
// hollow handle's white inside is made.
TRect Inflated(const TRect& r, int by) {
  return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

// Each sizing handle gets the cursor for the axis it drags: corners get a diagonal, sides a
// straight one. None falls through to the plain arrow.
vcl::TCursor CursorOf(THandle handle) {
  switch (handle) {
    case THandle::TopLeft:
    case THandle::BottomRight:
      return vcl::crSizeNWSE;
    case THandle::TopRight:
    case THandle::BottomLeft:
      return vcl::crSizeNESW;
    case THandle::Top:
    case THandle::Bottom:
      return vcl::crSizeNS;
    case THandle::Left:
    case THandle::Right:
      return vcl::crSizeWE;
    case THandle::None:
      break;
  }
  return vcl::crArrow;
}

// These four tests say which edges a handle drags. DragTo applies each one on its own, so a corner
// handle moves two edges and a side handle moves one.
bool MovesLeft(THandle h) {
  return h == THandle::TopLeft || h == THandle::Left || h == THandle::BottomLeft;
}
bool MovesRight(THandle h) {
  return h == THandle::TopRight || h == THandle::Right || h == THandle::BottomRight;
}
bool MovesTop(THandle h) {
  return h == THandle::TopLeft || h == THandle::Top || h == THandle::TopRight;
}
bool MovesBottom(THandle h) {
  return h == THandle::BottomLeft || h == THandle::Bottom || h == THandle::BottomRight;
}

}  // namespace

// ---- marks ----

std::vector<std::pair<THandle, TRect>> TFormDesigner::Handles(const TRect& bounds) const {
  // Each handle is a square of side 2r+1 centred on its point. With r = 3, a point at (10,10)
  // gives {7,7,14,14}.
  const int r = HandleRadius;
  auto at = [r](THandle h, int x, int y) {
    return std::pair{h, TRect{x - r, y - r, x + r + 1, y + r + 1}};
  };
  // The centres use integer division, so on an odd span the middle handles sit half a pixel toward
  // the top-left.
  const int cx = (bounds.Left + bounds.Right) / 2;
  const int cy = (bounds.Top + bounds.Bottom) / 2;
  // When only the form is selected it gets three handles, on the right and bottom edges that size
  // it. Each is pulled in by r+1 so the whole square stays inside the client area.
  if (FSelection.size() == 1 && FSelection.front() == FForm.get()) {
    // The form's own handles stand inside its window, on the edges that size it.
    const int right = bounds.Right - r - 1;
    const int bottom = bounds.Bottom - r - 1;
    return {at(THandle::Right, right, cy), at(THandle::BottomRight, right, bottom),
            at(THandle::Bottom, cx, bottom)};
  }
  // x0 and y0 are one pixel outside the bounds, and x1 and y1 are the exclusive Right and Bottom.
  // This centres the handles on the one-pixel frame that PaintDesignOverlay draws. HandleAt
  // returns the first match, so where handles overlap on a tiny control, this order decides which
  // one wins.
  const int x0 = bounds.Left - 1, y0 = bounds.Top - 1, x1 = bounds.Right, y1 = bounds.Bottom;
  return {at(THandle::TopLeft, x0, y0),     at(THandle::Top, cx, y0),
          at(THandle::TopRight, x1, y0),    at(THandle::Right, x1, cy),
          at(THandle::BottomRight, x1, y1), at(THandle::Bottom, cx, y1),
          at(THandle::BottomLeft, x0, y1),  at(THandle::Left, x0, cy)};
}

// The handles reach r+1 past the bounds, so inflating by r+2 covers the frame and the handles with
// one pixel to spare.
TRect TFormDesigner::MarksRect(const TRect& bounds) const {
  return Inflated(bounds, HandleRadius + 2);
}

// Callers call this before and after a change, so both the old and the new marks get repainted.
// For the form, only its handle squares are invalidated rather than its whole client area.
void TFormDesigner::InvalidateMarks() {
  if (!FForm) return;
  for (vcl::TPersistent* p : FSelection) {
    auto* c = dynamic_cast<vcl::TControl*>(p);
    if (c == nullptr) continue;
    if (c == FForm.get()) {
      for (const auto& [h, r] : Handles(FForm->ClientRect())) FForm->InvalidateRect(r);
      continue;
    }
    FForm->InvalidateRect(MarksRect(BoundsInForm(*c)));
  }
}

// Only a single selection has live handles. The hit area is one pixel wider on each side than the
// painted square.
THandle TFormDesigner::HandleAt(TPoint p) const {
  if (FSelection.size() != 1) return THandle::None;
  auto* c = dynamic_cast<vcl::TControl*>(FSelection.front());
  if (c == nullptr) return THandle::None;
  for (const auto& [h, r] : Handles(BoundsInForm(*c)))
    if (Inflated(r, 1).Contains(p)) return h;
  return THandle::None;
}

std::optional<TRect> TFormDesigner::RubberBand() const {
  if (FGesture.Mode != TGestureMode::Banding) return std::nullopt;
  return Normalized(FGesture.Start, FGesture.Now);
}

// Pressed does not count as dragging: the pointer has not yet gone past the threshold.
bool TFormDesigner::Dragging() const {
  return FGesture.Mode == TGestureMode::Moving || FGesture.Mode == TGestureMode::Sizing ||
         FGesture.Mode == TGestureMode::Banding;
}

void TFormDesigner::PaintDesignOverlay(vcl::TCanvas& canvas) {
  vcl::TBrush& brush = *canvas.Brush();
  brush.setStyle(vcl::bsSolid);
  // This flag decides filled handles (one selection, which can be sized) against hollow ones
  // (several selected).
  const bool single = FSelection.size() == 1;
  // Collects each control's bounds in selection order, to compare with FRowBounds at the end.
  std::vector<TRect> painted;
  painted.reserve(FSelection.size());
  for (vcl::TPersistent* p : FSelection) {
    auto* control = dynamic_cast<vcl::TControl*>(p);
    if (control == nullptr) continue;
    const TRect b = BoundsInForm(*control);
    painted.push_back(b);
    if (control != FForm.get()) {
      // A thin frame just outside the control...
      brush.setColor(vcl::clGray);
      // Four one-pixel strips outside the bounds, in order: top, bottom, left and right. The top
      // and bottom strips also cover the corners.
      canvas.FillRect({b.Left - 1, b.Top - 1, b.Right + 1, b.Top});
      canvas.FillRect({b.Left - 1, b.Bottom, b.Right + 1, b.Bottom + 1});
      canvas.FillRect({b.Left - 1, b.Top, b.Left, b.Bottom});
      canvas.FillRect({b.Right, b.Top, b.Right + 1, b.Bottom});
    }
    // ...and the handles: filled where they size it, hollow grey where
    // several are selected and they only mark the selection.
    for (const auto& [h, r] : Handles(b)) {
      brush.setColor(single ? vcl::clBlack : vcl::clGray);
      canvas.FillRect(r);
      if (!single) {
        brush.setColor(vcl::clWhite);
        // Shrinking by one leaves a one-pixel grey border around a white middle.
        canvas.FillRect(Inflated(r, -1));
      }
    }
  }
  // The band is drawn after all the marks, so it lies on top of them.
  if (const auto band = RubberBand()) canvas.DrawFocusRect(*band);
  // A control that sized itself while it painted (a link fitting its
  // text) is not where the rows were read: the inspector shows it at once.
  if (FGesture.Mode == TGestureMode::None && painted != FRowBounds) RefreshValues();
}

// Uses the same filter and the same order as the painted list in PaintDesignOverlay, so the two
// vectors compare equal when nothing has moved.
std::vector<TRect> TFormDesigner::SelectionBounds() const {
  std::vector<TRect> bounds;
  for (vcl::TPersistent* p : FSelection)
    if (auto* control = dynamic_cast<vcl::TControl*>(p)) bounds.push_back(BoundsInForm(*control));
  return bounds;
}

// ---- the mouse ----

bool TFormDesigner::DesignMouseDown(vcl::TMouseButton button, const vcl::TDesignPointer& at) {
  // A second button pressed during a running gesture is ignored.
  if (FGesture.Mode != TGestureMode::None) return true;
  // This is the form-owned component under the pointer, or the form itself when there is none.
  vcl::TComponent* hit = ComponentAt(at.Target);
  if (button == vcl::mbRight) {
    // The menu that follows is about what was clicked.
    if (std::find(FSelection.begin(), FSelection.end(), hit) == FSelection.end()) Select(hit);
    return true;
  }
  // Only the left button starts placing or a gesture.
  if (button != vcl::mbLeft) return true;
  try {
    if (FPaletteClass != nullptr) {
      // Into the container under the pointer that takes controls, else onto the form.
      vcl::TWinControl* parent = FForm.get();
      // Walks up from the control under the pointer to the nearest container that takes controls.
      for (vcl::TControl* c = at.Target; c != nullptr && c != FForm.get(); c = c->Parent()) {
        auto* win = dynamic_cast<vcl::TWinControl*>(c);
        // The Owner check skips inner controls of a composite component, so only the form's own
        // containers can receive the new component.
        if (win != nullptr && c->Owner() == FForm.get() &&
            win->ControlStyle().Contains(vcl::csAcceptsControls)) {
          parent = win;
          break;
        }
      }
      // CreateComponent takes coordinates relative to the parent. A pointer at (120,80) over a
      // panel at (100,50) gives (20,30), which CreateComponent then snaps.
      const TRect origin = BoundsInForm(*parent);
      // The class is saved before setPaletteClass(nullptr) clears FPaletteClass.
      const vcl::TClassInfo* cls = FPaletteClass;
      // One placement per choice, as the palette springs back to the arrow;
      // with Shift held it stays for more.
      if (!at.Shift.Contains(vcl::ssShift)) setPaletteClass(nullptr);
      InvalidateMarks();
      CreateComponent(*cls, parent, at.Pos.X - origin.Left, at.Pos.Y - origin.Top);
      InvalidateMarks();
      return true;
    }
  } catch (const std::exception& e) {
    if (OnError) OnError(e.what());
    return true;
  }
  FGesture = {};
  FGesture.Start = FGesture.Now = at.Pos;
  FGesture.Mode = TGestureMode::Pressed;
  // HandleAt returns None unless exactly one item is selected, so this branch always has a single
  // selection to size.
  FGesture.Handle = HandleAt(at.Pos);
  if (FGesture.Handle != THandle::None) {
    auto* c = dynamic_cast<vcl::TControl*>(FSelection.front());
    FGesture.Primary = c;
    // The form is kept by its client rect, because it is sized through ClientWidth and
    // ClientHeight. CancelGesture restores it the same way.
    FGesture.Originals = {{c, c == FForm.get() ? FForm->ClientRect() : c->BoundsRect()}};
    return true;
  }
  const bool adding = at.Shift.Contains(vcl::ssCtrl) || at.Shift.Contains(vcl::ssShift);
  if (hit == FForm.get()) {
    // A rubber band over the form; with Ctrl or Shift it adds to the selection.
    FGesture.BandParent = FForm.get();
    FGesture.Adding = adding;
    // With Ctrl or Shift the band starts from the current selection, minus the form. FinishBand
    // adds what the band touches to this base.
    if (adding) {
      FGesture.BandBase = FSelection;
      std::erase(FGesture.BandBase, static_cast<vcl::TPersistent*>(FForm.get()));
    } else if (!(FSelection.size() == 1 && FSelection.front() == FForm.get())) {
      InvalidateMarks();
      ClearSelection();
    }
    return true;
  }
  // Ctrl- or Shift-click toggles the hit component. The gesture is reset to None, so moves and the
  // release that follow do nothing.
  if (adding) {
    FGesture = {};
    InvalidateMarks();
    Select(hit, true);
    InvalidateMarks();
    return true;
  }
  // Pressing an unselected component selects it alone. Pressing a member of a multiple selection
  // keeps the selection so a drag moves all of it. Reselect makes a release without a drag narrow
  // the selection to that one member.
  if (std::find(FSelection.begin(), FSelection.end(), hit) == FSelection.end()) {
    InvalidateMarks();
    Select(hit);
  } else if (FSelection.size() > 1) {
    FGesture.Reselect = true;
  }
  // Primary is the control DragTo snaps to the grid. It is null for a non-visual component, and
  // then the first entry of Originals leads.
  FGesture.Primary = dynamic_cast<vcl::TControl*>(hit);
  // What is moved: the selected controls, but not one whose container moves too.
  const std::vector<vcl::TControl*> controls = SelectedControls();
  // A control whose ancestor is also selected moves with that ancestor. Moving it as well would
  // add the offset twice.
  for (vcl::TControl* c : controls) {
    bool carried = false;
    for (vcl::TControl* p = c->Parent(); p != nullptr && !carried; p = p->Parent())
      carried = std::find(controls.begin(), controls.end(), p) != controls.end();
    if (!carried) FGesture.Originals.emplace_back(c, c->BoundsRect());
  }
  return true;
}

bool TFormDesigner::DesignMouseMove(const vcl::TDesignPointer& at) {
  if (FGesture.Mode == TGestureMode::None) return true;
  if (FGesture.Mode == TGestureMode::Pressed) {
    // The threshold applies to either axis on its own, so a purely horizontal drag counts as soon
    // as X passes it.
    const bool far = std::abs(at.Pos.X - FGesture.Start.X) >= DragThreshold ||
                     std::abs(at.Pos.Y - FGesture.Start.Y) >= DragThreshold;
    if (FGesture.Handle != THandle::None) {
      // Sizing starts on any movement at all, with no threshold.
      if (at.Pos == FGesture.Start) return true;
      FGesture.Mode = TGestureMode::Sizing;
      // The gesture holds the change scope until release or cancel, so a whole drag becomes one
      // undo step.
      FGesture.Change = std::make_unique<TChangeScope>(*this, "Size");
    } else if (!far) {
      return true;
    } else if (FGesture.BandParent != nullptr) {
      FGesture.Mode = TGestureMode::Banding;
    } else if (!FGesture.Originals.empty()) {
      FGesture.Mode = TGestureMode::Moving;
      // A real drag drops the narrowing-on-release that a plain click would do.
      FGesture.Reselect = false;
      FGesture.Change = std::make_unique<TChangeScope>(*this, "Move");
    } else {
      return true;
    }
  }
  if (FGesture.Mode == TGestureMode::Banding) {
    // The old band area and the new one are both invalidated, so the previous outline is erased.
    FForm->InvalidateRect(Inflated(Normalized(FGesture.Start, FGesture.Now), 1));
    FGesture.Now = at.Pos;
    FForm->InvalidateRect(Inflated(Normalized(FGesture.Start, FGesture.Now), 1));
    return true;
  }
  DragTo(at.Pos);
  return true;
}

// Each step works from the original bounds plus the total offset since the press, not from the
// last step, so snapping errors never build up.
void TFormDesigner::DragTo(TPoint p) {
  FGesture.Now = p;
  const int dx = p.X - FGesture.Start.X;
  const int dy = p.Y - FGesture.Start.Y;
  InvalidateMarks();
  if (FGesture.Mode == TGestureMode::Moving) {
    // The control under the pointer lands on the grid; the others keep
    // their distance to it.
    TRect lead = FGesture.Originals.front().second;
    for (const auto& [c, r] : FGesture.Originals)
      if (c == FGesture.Primary) lead = r;
    // With a grid of 8, lead.Left 13 and dx 10, Snap(23) is 24 and mx is 11. The lead lands on 24
    // and every other control moves by 11 too.
    const int mx = Snap(lead.Left + dx) - lead.Left;
    const int my = Snap(lead.Top + dy) - lead.Top;
    for (const auto& [c, r] : FGesture.Originals)
      c->SetBounds(r.Left + mx, r.Top + my, r.Width(), r.Height());
  } else if (FGesture.Mode == TGestureMode::Sizing) {
    const auto& [c, r] = FGesture.Originals.front();
    const THandle h = FGesture.Handle;
    // The form has only right and bottom handles. Its client size never drops below two grid
    // cells.
    if (c == FForm.get()) {
      if (MovesRight(h)) FForm->setClientWidth(std::max(2 * FGridSize, Snap(r.Right + dx)));
      if (MovesBottom(h)) FForm->setClientHeight(std::max(2 * FGridSize, Snap(r.Bottom + dy)));
    } else {
      TRect n = r;
      // Each edge is clamped to stay at least one pixel from the opposite edge. With Left 10 and
      // Right 50, dragging the left handle to 60 leaves Left at 49.
      if (MovesLeft(h)) n.Left = std::min(Snap(r.Left + dx), n.Right - 1);
      if (MovesRight(h)) n.Right = std::max(Snap(r.Right + dx), n.Left + 1);
      if (MovesTop(h)) n.Top = std::min(Snap(r.Top + dy), n.Bottom - 1);
      if (MovesBottom(h)) n.Bottom = std::max(Snap(r.Bottom + dy), n.Top + 1);
      c->SetBounds(n.Left, n.Top, n.Width(), n.Height());
    }
  }
  // The marks at the new bounds and the inspector's position rows are brought up to date on every
  // step.
  InvalidateMarks();
  RefreshBounds();
}

void TFormDesigner::RefreshBounds() {
  // Only the rows a move or a size changes: a drag step stays cheap.
  bool any = false;
  for (TInspectorRow& row : FRows) {
    // Only top-level rows are considered; nested rows hold no position or size.
    if (row.Level != 0) continue;
    const std::string& n = row.Name;
    if (n == "Left" || n == "Top" || n == "Width" || n == "Height" || n == "ClientWidth" ||
        n == "ClientHeight") {
      ReadRow(row);
      any = true;
    }
  }
  // This records where the rows were read, for the check at the end of PaintDesignOverlay.
  FRowBounds = SelectionBounds();
  if (any && OnValuesChanged) OnValuesChanged();
}

bool TFormDesigner::DesignMouseUp(vcl::TMouseButton button, const vcl::TDesignPointer& at) {
  if (button != vcl::mbLeft || FGesture.Mode == TGestureMode::None) return true;
  switch (FGesture.Mode) {
    case TGestureMode::Pressed:
      // A click without a drag on one member of a multiple selection narrows the selection to that
      // member.
      if (FGesture.Reselect && FGesture.Primary != nullptr) {
        InvalidateMarks();
        Select(FGesture.Primary);
      }
      break;
    case TGestureMode::Moving:
    case TGestureMode::Sizing:
      // The release point is applied as the final position.
      DragTo(at.Pos);
      break;
    case TGestureMode::Banding:
      FGesture.Now = at.Pos;
      FinishBand();
      break;
    case TGestureMode::None:
      break;
  }
  // The change ends here, with the gesture.
  FGesture.Change.reset();
  FGesture = {};
  return true;
}

// Only direct children of BandParent (the form) are tested, so controls inside containers are
// never band-selected. Touching the band is enough to be included.
void TFormDesigner::FinishBand() {
  const TRect band = Normalized(FGesture.Start, FGesture.Now);
  FForm->InvalidateRect(Inflated(band, 1));
  std::vector<vcl::TPersistent*> selection = FGesture.BandBase;
  vcl::TWinControl* parent = FGesture.BandParent;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl* c = parent->Controls(i);
    if (c->Owner() != FForm.get() || !BoundsInForm(*c).Intersects(band)) continue;
    if (std::find(selection.begin(), selection.end(), c) == selection.end()) selection.push_back(c);
  }
  // A band that catches nothing, with an empty base, leaves the form selected.
  if (selection.empty()) selection = {FForm.get()};
  InvalidateMarks();
  FSelection = std::move(selection);
  SelectionChanged();
}

// With no gesture running this only resets and refreshes, so callers can call it at any time.
void TFormDesigner::CancelGesture() {
  if (FGesture.Mode == TGestureMode::Moving || FGesture.Mode == TGestureMode::Sizing) {
    InvalidateMarks();
    // Every original goes back. The form is restored through its client size, which is how it was
    // recorded.
    for (const auto& [c, r] : FGesture.Originals) {
      if (c == FForm.get()) {
        FForm->setClientWidth(r.Width());
        FForm->setClientHeight(r.Height());
      } else {
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      }
    }
    InvalidateMarks();
  } else if (FGesture.Mode == TGestureMode::Banding) {
    FForm->InvalidateRect(Inflated(Normalized(FGesture.Start, FGesture.Now), 1));
  }
  // The scope ends after the bounds are restored, so EndChange finds a state equal to the one
  // before and pushes no undo step.
  FGesture.Change.reset();
  FGesture = {};
  RefreshBounds();
}

bool TFormDesigner::DesignDblClick(const vcl::TDesignPointer&) {
  // Nothing to open: the host writes no code for events.
  return true;
}

bool TFormDesigner::DesignMouseWheel(int, const vcl::TDesignPointer&) {
  // The wheel changes nothing on the form.
  return true;
}

bool TFormDesigner::DesignContextMenu(const vcl::TDesignPointer& at) {
  if (FGesture.Mode != TGestureMode::None) return true;
  vcl::TComponent* hit = ComponentAt(at.Target);
  if (std::find(FSelection.begin(), FSelection.end(), hit) == FSelection.end()) {
    InvalidateMarks();
    Select(hit);
  }
  if (OnContextMenu) OnContextMenu(at.Screen);
  return true;
}

vcl::TCursor TFormDesigner::DesignCursor(const vcl::TDesignPointer& at) {
  switch (FGesture.Mode) {
    case TGestureMode::Moving:
      return vcl::crSizeAll;
    case TGestureMode::Sizing:
      return CursorOf(FGesture.Handle);
    case TGestureMode::Banding:
      return vcl::crCross;
    default:
      break;
  }
  // While a palette class is chosen, the crosshair shows a click will place a component.
  if (FPaletteClass != nullptr) return vcl::crCross;
  return CursorOf(HandleAt(at.Pos));
}

// ---- keys ----

bool TFormDesigner::DesignKeyDown(vcl::TKeyCode key, vcl::TShiftState shift) {
  const bool ctrl = shift.Contains(vcl::ssCtrl);
  const bool withShift = shift.Contains(vcl::ssShift);
  try {
    switch (key) {
      case vcl::VK_DELETE:
        DeleteSelection();
        return true;
      case vcl::VK_ESCAPE:
        // Escape acts on the first of these that applies: a running gesture, a chosen palette
        // class, then selecting the current control's container.
        if (FGesture.Mode != TGestureMode::None) {
          CancelGesture();
        } else if (FPaletteClass != nullptr) {
          setPaletteClass(nullptr);
        } else if (auto* c = dynamic_cast<vcl::TControl*>(FSelection.front());
                   c != nullptr && c != FForm.get()) {
          // Up to the container.
          InvalidateMarks();
          // ComponentAt climbs from the parent to the nearest form-owned component, falling back
          // to the form.
          Select(ComponentAt(c->Parent()));
        }
        return true;
      case vcl::VK_LEFT:
      case vcl::VK_RIGHT:
      case vcl::VK_UP:
      case vcl::VK_DOWN: {
        // Arrow keys are ignored during a mouse gesture.
        if (FGesture.Mode != TGestureMode::None) return true;
        // Ctrl steps by the grid size but does not snap: with a grid of 8, Ctrl+Right adds 8 to
        // whatever Left already is.
        const int step = ctrl ? FGridSize : 1;
        const int x = key == vcl::VK_LEFT ? -step : key == vcl::VK_RIGHT ? step : 0;
        const int y = key == vcl::VK_UP ? -step : key == vcl::VK_DOWN ? step : 0;
        // Shift with an arrow sizes the selection instead of moving it.
        if (withShift)
          NudgeSelection(0, 0, x, y);
        else
          NudgeSelection(x, y, 0, 0);
        return true;
      }
      case vcl::VK_TAB: {
        // The form, then its components in the order the form file lists
        // them; past either end the keyboard goes on to the host's panes.
        std::vector<vcl::TPersistent*> stops{FForm.get()};
        for (int i = 0; i < FForm->ComponentCount(); ++i)
          if (!FForm->Components(i)->IsSubComponent()) stops.push_back(FForm->Components(i));
        // If the current item is not among the stops, counting starts from the form.
        const auto it = std::find(stops.begin(), stops.end(), Current());
        const std::size_t at = it == stops.end() ? 0 : static_cast<std::size_t>(it - stops.begin());
        const std::size_t n = stops.size();
        // Shift+Tab on the form, or Tab on the last stop, hands focus to the host when OnLeaveForm
        // is set. Without that handler the index wraps around.
        if (OnLeaveForm && (withShift ? at == 0 : at + 1 == n)) {
          OnLeaveForm(!withShift);
          return true;
        }
        InvalidateMarks();
        // With four stops and Shift+Tab at index 0 this would give (0+3)%4 = 3, but that case only
        // arises when OnLeaveForm is unset.
        Select(stops[withShift ? (at + n - 1) % n : (at + 1) % n]);
        return true;
      }
      case vcl::VK_APPS: {
        // With no single control selected, the menu opens at the form's client origin.
        vcl::TRect b = FSelection.size() == 1 && FSelection.front() != FForm.get()
                           ? BoundsInForm(*dynamic_cast<vcl::TControl*>(FSelection.front()))
                           : TRect{0, 0, 0, 0};
        if (OnContextMenu) OnContextMenu(FForm->ClientToScreen({b.Left, b.Bottom}));
        return true;
      }
      default:
        break;
    }
    // The shortcuts below only apply with Ctrl held; the key codes match the upper-case letters.
    if (!ctrl) return false;
    switch (key) {
      case 'A':
        InvalidateMarks();
        SelectAll();
        return true;
      case 'C':
        CopySelection();
        return true;
      case 'X':
        CutSelection();
        return true;
      case 'V':
        Paste();
        return true;
      case 'Z':
        // Redo is reached both by Ctrl+Shift+Z and by Ctrl+Y.
        if (withShift)
          Redo();
        else
          Undo();
        return true;
      case 'Y':
        Redo();
        return true;
      default:
        return false;
    }
  } catch (const std::exception& e) {
    if (OnError) OnError(e.what());
    return true;
  }
}

bool TFormDesigner::DesignCloseQuery() {
  // A drag in progress is undone before the host decides. With no handler set, closing is allowed.
  CancelGesture();
  return !OnCloseQuery || OnCloseQuery();
}

vcl::TAccessibleInfo TFormDesigner::DesignAccessibleInfo(const vcl::TControl& control) {
  vcl::TAccessibleInfo info = TFormDesignHook::DesignAccessibleInfo(control);
  const auto* self = static_cast<const vcl::TPersistent*>(&control);
  // The pointer is cast to TPersistent so it compares with the selection's element type.
  info.Selected = std::find(FSelection.begin(), FSelection.end(), self) != FSelection.end();
  info.Focused = Current() == self;
  return info;
}

}  // namespace designhost
