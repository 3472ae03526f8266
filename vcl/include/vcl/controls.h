#pragma once
// Controls: TControl, TGraphicControl, TWinControl.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/export.h"
#include "vcl/graphics.h"

namespace vcl {

struct VCL_EXPORT TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct VCL_EXPORT TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  // An empty rectangle meets nothing.
  bool Intersects(const TRect& r) const {
    return !Empty() && !r.Empty() && Left < r.Right && r.Left < Right && Top < r.Bottom &&
           r.Top < Bottom;
  }
  TRect Intersection(const TRect& r) const;
  // The smallest rectangle holding both; an empty one adds nothing.
  TRect Union(const TRect& r) const;
  TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  bool operator==(const TRect&) const = default;
};

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
VCL_EXPORT const TEnumTypeInfo& AlignTypeInfo();

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

// Keys, with the platform's values. Letters and digits are their capital
// characters: 'A' is the A key.
using TKeyCode = std::uint16_t;
inline constexpr TKeyCode VK_BACK = 0x08;
inline constexpr TKeyCode VK_TAB = 0x09;
inline constexpr TKeyCode VK_RETURN = 0x0D;
inline constexpr TKeyCode VK_ESCAPE = 0x1B;
inline constexpr TKeyCode VK_SPACE = 0x20;
inline constexpr TKeyCode VK_PRIOR = 0x21;  // Page Up
inline constexpr TKeyCode VK_NEXT = 0x22;   // Page Down
inline constexpr TKeyCode VK_END = 0x23;
inline constexpr TKeyCode VK_HOME = 0x24;
inline constexpr TKeyCode VK_LEFT = 0x25;
inline constexpr TKeyCode VK_UP = 0x26;
inline constexpr TKeyCode VK_RIGHT = 0x27;
inline constexpr TKeyCode VK_DOWN = 0x28;
inline constexpr TKeyCode VK_INSERT = 0x2D;
inline constexpr TKeyCode VK_DELETE = 0x2E;
inline constexpr TKeyCode VK_APPS = 0x5D;  // the context-menu key
inline constexpr TKeyCode VK_F1 = 0x70;
inline constexpr TKeyCode VK_F10 = 0x79;
inline constexpr TKeyCode VK_F12 = 0x7B;

class TControl;

// What assistive technology (a screen reader) is told a control is.
// Component: a component on a form being designed, which a designer selects
// rather than uses.
enum class TAccessibleRole : std::uint8_t { None, Link, StaticText, Graphic, Separator, Component };
enum class TAccessibleAction : std::uint8_t { Press, ShowMenu };
// What changed about a control that assistive technology should re-read.
enum class TAccessibleChange : std::uint8_t { Name, Description, State, Focus };

// A control as assistive technology presents it. Role None: the control is
// not presented on its own (windowed controls speak through their platform
// widgets).
struct VCL_EXPORT TAccessibleInfo {
  TAccessibleRole Role = TAccessibleRole::None;
  std::string Name;
  std::string Description;
  bool Enabled = true;
  bool Focusable = false;
  bool Focused = false;
  bool Traversed = false;  // a link already visited
  bool Selectable = false;
  bool Selected = false;
  bool CanPress = false;
  bool CanShowMenu = false;
  // The control a label names (its focus control): that control is then
  // "labelled by" this one and takes its text as its name.
  TControl* LabelFor = nullptr;
};

enum TDragMode : std::uint8_t { dmManual, dmAutomatic };
VCL_EXPORT const TEnumTypeInfo& DragModeTypeInfo();

enum TDragState : std::uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

// Control style flags; csOpaque says the control paints its whole client area.
enum TControlStyleFlag : std::uint8_t {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
};
using TControlStyle = TSet<TControlStyleFlag, std::uint16_t>;

class TWinControl;
class TCanvas;
class TBackend;
class TWindowPeer;
class TForm;
class TChildIndex;

// The deepest control under a point, and the point in its client co-ordinates.
struct VCL_EXPORT THitTest {
  TControl* Control = nullptr;
  TPoint Local;
};

// Mouse input as the platform delivers it to a window of its own.
enum class TMouseAction : std::uint8_t { Down, Up, Move, DoubleClick, Wheel, ContextMenu };
struct TMouseInput {
  TMouseAction Action = TMouseAction::Move;
  TMouseButton Button = mbLeft;  // the button of Down, Up and DoubleClick
  TShiftState Shift;             // the modifier keys and the buttons held
  TPoint Pos;                    // in the window's client co-ordinates
  TPoint Screen;                 // the same point on the screen
  int WheelDelta = 0;            // Wheel: 120 a notch, positive away from the user
};
// What the framework made of mouse input: whether it used it (the platform
// then does nothing more with it), and the cursor the window shows.
struct TMouseReply {
  bool Used = false;
  TCursor Cursor = crDefault;
};

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TStartDragEvent = TEvent<TObject*, TObject*&>;

// A visual element with a position inside its parent window.
class VCL_EXPORT TControl : public TComponent {
  VCL_DECLARE_CLASS(TControl)

 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void setParent(TWinControl* value);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void setLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void setTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void setWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void setHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }

  // The client area is the whole control for windowless controls.
  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }
  virtual void setClientWidth(int value) { setWidth(value); }
  virtual void setClientHeight(int value) { setHeight(value); }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  const std::string& Caption() const { return FText; }
  // The published caption's setter; descendants that redeclare the caption
  // override it and call setText to store the text.
  virtual void setCaption(const std::string& value) { setText(value); }

  const std::string& Hint() const { return FHint; }
  void setHint(const std::string& value) {
    FHint = value;
    HintChanged();
  }
  bool ShowHint() const { return FShowHint; }
  void setShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void setParentShowHint(bool value);

  TCursor Cursor() const { return FCursor; }
  void setCursor(TCursor value);
  TCursor DragCursor() const { return FDragCursor; }
  void setDragCursor(TCursor value) { FDragCursor = value; }
  TDragMode DragMode() const { return FDragMode; }
  void setDragMode(TDragMode value) { FDragMode = value; }

  bool Visible() const { return FVisible; }
  void setVisible(bool value);
  bool Enabled() const { return FEnabled; }
  void setEnabled(bool value);
  TAlign Align() const { return FAlign; }
  void setAlign(TAlign value);

  TColor Color() const { return FColor; }
  void setColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void setParentColor(bool value);
  const TFont* Font() const { return &FFont; }
  TFont* Font() { return &FFont; }
  void setFont(const TFont* value) { FFont.Assign(value); }
  bool ParentFont() const { return FParentFont; }
  void setParentFont(bool value);

  TControlStyle ControlStyle() const { return FControlStyle; }
  void setControlStyle(TControlStyle value) { FControlStyle = value; }

  // A request to repaint; the window that shows the control paints it later.
  virtual void Invalidate();

  // The framework's click notification: fires OnClick.
  virtual void Click();
  virtual void DblClick();

  // Mouse input, in client co-ordinates, as the platform delivers it. A left
  // button released over the control where it went down is a click.
  virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DoMouseMove(TShiftState shift, int x, int y);

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void setOnClick(const TNotifyEvent& e) { FOnClick = e; }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void setOnDblClick(const TNotifyEvent& e) { FOnDblClick = e; }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void setOnMouseDown(const TMouseEvent& e) { FOnMouseDown = e; }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void setOnMouseUp(const TMouseEvent& e) { FOnMouseUp = e; }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void setOnMouseMove(const TMouseMoveEvent& e) { FOnMouseMove = e; }
  const TDragDropEvent& OnDragDrop() const { return FOnDragDrop; }
  void setOnDragDrop(const TDragDropEvent& e) { FOnDragDrop = e; }
  const TDragOverEvent& OnDragOver() const { return FOnDragOver; }
  void setOnDragOver(const TDragOverEvent& e) { FOnDragOver = e; }
  const TEndDragEvent& OnEndDrag() const { return FOnEndDrag; }
  void setOnEndDrag(const TEndDragEvent& e) { FOnEndDrag = e; }
  const TStartDragEvent& OnStartDrag() const { return FOnStartDrag; }
  void setOnStartDrag(const TStartDragEvent& e) { FOnStartDrag = e; }

  // Called by the parent when its font, colour or hint setting changes.
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  virtual void ParentShowHintChanged();

  // The cursor the control shows: its own, or its parents' when it has
  // crDefault. A disabled control takes no mouse input and shows what the
  // window under it shows.
  TCursor EffectiveCursor() const;
  // The form the control stands on; nullptr when it stands on none.
  TForm* ParentForm() const;
  // Paints the control on its parent's canvas, whose origin is the control's
  // top-left corner; `region` is what needs painting, in the control's
  // co-ordinates. Windowed controls with a window of their own paint there.
  virtual void PaintInParent(TCanvas& /*canvas*/, const TRect& /*region*/) {}
  // The nearest window with a platform window of its own that shows the
  // control (itself when it has one); nullptr when none does.
  TWinControl* HostWindow() const;
  // The control under a point of its client area (itself, or a child).
  virtual THitTest HitTest(TPoint p) { return {this, p}; }
  // Alt and a letter in a dialog: true when this control takes the letter
  // (its caption marks it with '&').
  virtual bool DialogChar(std::string_view /*letter*/) { return false; }

  // ---- keyboard focus ----
  // Visible and enabled, with its parents, and of a kind that takes focus.
  virtual bool CanFocus() const;
  // Makes the control its form's focused control, if it can take the focus.
  virtual void SetFocus();
  bool Focused() const;
  // A key pressed while the control has the focus, before the form's dialog
  // keys; true when the control used it. Windowed controls with a platform
  // window get their keys from the platform instead.
  virtual bool KeyDown(TKeyCode /*key*/, TShiftState /*shift*/) { return false; }
  // Where the focus rectangle goes, in client co-ordinates.
  virtual TRect FocusRect() const { return ClientRect(); }

  // ---- assistive technology ----
  virtual TAccessibleInfo AccessibleInfo() const { return {}; }
  // What assistive technology is told: AccessibleInfo, or on a form being
  // designed what its designer says (the component's name and class), since
  // there the control is edited, not used. Windowed controls are presented
  // this way too while they are designed.
  TAccessibleInfo PresentedInfo() const;
  // Carries out an action that AccessibleInfo offers.
  virtual void DoAccessibleAction(TAccessibleAction /*action*/) {}

 protected:
  // Kinds that take the keyboard focus say so.
  virtual bool AcceptsFocus() const { return false; }
  // Tells the platform's assistive technology that the control changed.
  void AccessibilityChanged(TAccessibleChange change);
  // Stores the caption text and repaints when it changed.
  virtual void setText(const std::string& value);
  // Stores the caption text and nothing else.
  void StoreText(const std::string& value) { FText = value; }
  virtual void FontChanged();
  // Called after the hint was set.
  virtual void HintChanged() {}
  // Called after the bounds changed.
  virtual void Resize() {}
  // Called after the caption text, visibility or enabled state changed.
  virtual void TextChanged() {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  // True when `letter` is the letter the caption marks with '&'.
  bool IsAccelerator(std::string_view letter) const;
  // Hidden or disabled: a graphic control that had the focus loses it.
  void DropFocus();

  bool FMouseDownLeft = false;

 private:
  friend class TWinControl;
  TWinControl* FParent = nullptr;
  bool FInParentList = false;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  std::string FText;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  TDragMode FDragMode = dmManual;
  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = alNone;
  TColor FColor = clWindow;
  bool FParentColor = true;
  // Kept in the control, not beside it: every paint reads it.
  TFont FFont;
  bool FParentFont = true;
  bool FCopyingParentFont = false;
  TControlStyle FControlStyle;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TMouseEvent FOnMouseDown;
  TMouseEvent FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TDragDropEvent FOnDragDrop;
  TDragOverEvent FOnDragOver;
  TEndDragEvent FOnEndDrag;
  TStartDragEvent FOnStartDrag;
};

// A control without a window of its own: its parent lends it a canvas.
class VCL_EXPORT TGraphicControl : public TControl {
  VCL_DECLARE_CLASS(TGraphicControl)

 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;

  // The canvas the control paints on while Paint runs (nullptr outside paint).
  TCanvas* Canvas() const { return FCanvas; }
  // Called by the parent window's paint handling with a canvas whose origin
  // is this control's top-left corner.
  void PaintTo(TCanvas& canvas);
  void PaintInParent(TCanvas& canvas, const TRect& region) override;

 protected:
  virtual void Paint() {}

 private:
  TCanvas* FCanvas = nullptr;
};

// A control that can hold other controls. On a platform with windows it
// gets a window of its own (its peer) when its form is first shown.
class VCL_EXPORT TWinControl : public TControl {
  VCL_DECLARE_CLASS(TWinControl)

 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // The topmost visible child at a client point; nullptr when none.
  TControl* ControlAtPos(TPoint p) const;
  // The visible children that meet `area`, in z-order (first inserted first).
  std::vector<TControl*> ChildrenIn(const TRect& area) const;
  // A child moved, came or went: what the window knows of where its children
  // lie is out of date.
  void ChildrenMoved();
  // One child moved from `old`: what the window knows follows it.
  void ChildMoved(TControl* child, const TRect& old);
  // The deepest control at a client point that this window paints itself:
  // a windowed child with a window of its own answers for its own area.
  THitTest HitTest(TPoint p) override;
  // The deepest control at a client point, through windowed children too.
  THitTest DeepHitTest(TPoint p);
  // Moves `child` to place `order` among this window's children (0: the
  // bottom of the z-order), which is also where form files list it.
  void SetChildOrder(TControl* child, int order);

  // Mouse input the platform delivers to this control's own window (see
  // TMouseInput). The control under the pointer gets it, and the one a
  // button went down over gets the moves and the release until the last
  // button is up; a form being designed gives all of it to its designer.
  TMouseReply WindowMouse(const TMouseInput& input);

  // Lays out the children by their Align setting: top, bottom, left, right,
  // then client, each in the order they were inserted.
  virtual void AlignControls();
  // The part of the client area that aligned children share.
  virtual TRect AlignRect() const;
  int BorderWidth() const { return FBorderWidth; }
  void setBorderWidth(int value);
  int TabOrder() const { return FTabOrder; }
  void setTabOrder(int value) { FTabOrder = value; }
  bool TabStop() const { return FTabStop; }
  void setTabStop(bool value) { FTabStop = value; }

  void SetBounds(int left, int top, int width, int height) override;
  void Invalidate() override;
  // `rect`, in client co-ordinates, needs painting: the window's own peer
  // paints it, or the request goes up to the nearest window that has one.
  void InvalidateRect(const TRect& rect);
  // A child asks its window to repaint the rectangle it covers.
  virtual void InvalidateChild(TControl* child);

  // ---- the platform window ----
  TWindowPeer* Peer() const { return FPeer.get(); }
  bool HandleAllocated() const { return FPeer != nullptr; }
  // Creates the peer (and those of the windowed children) where the
  // platform has windows; a no-op where it has none.
  void HandleNeeded();
  void DestroyHandle();

  // ---- painting ----
  // Paints the client area: the window's own face (Paint), then every
  // visible child that meets `region`, in z-order (first inserted lowest).
  // Windowed children with a window of their own are left to it.
  void PaintWindow(TCanvas& canvas, const TRect& region);
  void PaintWindow(TCanvas& canvas) { PaintWindow(canvas, ClientRect()); }
  void PaintInParent(TCanvas& canvas, const TRect& region) override;

  // ---- focus ----
  void SetFocus() override;

  void ParentFontChanged() override;
  void ParentColorChanged() override;
  void ParentShowHintChanged() override;

 protected:
  // The window's own face; the default fills the client area with Color.
  virtual void Paint(TCanvas& canvas, const TRect& region);
  // The platform's window for this kind of control.
  virtual std::unique_ptr<TWindowPeer> CreatePeer(TBackend& backend);
  void FontChanged() override;
  void TextChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  // Tells the peer that kind-specific state changed.
  void PeerStateChanged();

 private:
  std::vector<TControl*> FControls;
  int FBorderWidth = 0;
  int FTabOrder = -1;
  bool FTabStop = true;
  std::unique_ptr<TWindowPeer> FPeer;
  // Built when a window with many children is painted or hit-tested.
  mutable std::unique_ptr<TChildIndex> FChildIndex;
};

// Makes a control of class T owned by `owner`, puts it on `parent` and places
// it at the given bounds: how forms built in code make their controls.
template <class T>
T* NewControl(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
  auto* control = new T(owner);
  control->setParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace vcl
