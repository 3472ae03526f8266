#pragma once
// Controls: TControl, TGraphicControl, TWinControl.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/graphics.h"

namespace vcl {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  bool operator==(const TRect&) const = default;
};

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
const TEnumTypeInfo& AlignTypeInfo();

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

enum TDragMode : std::uint8_t { dmManual, dmAutomatic };
const TEnumTypeInfo& DragModeTypeInfo();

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

class TControl;
class TWinControl;
class TCanvas;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TStartDragEvent = TEvent<TObject*, TObject*&>;

// A visual element with a position inside its parent window.
class TControl : public TComponent {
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
  void setHint(const std::string& value) { FHint = value; }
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
  TFont* Font() const { return FFont.get(); }
  void setFont(const TFont* value) { FFont->Assign(value); }
  bool ParentFont() const { return FParentFont; }
  void setParentFont(bool value);

  TControlStyle ControlStyle() const { return FControlStyle; }
  void setControlStyle(TControlStyle value) { FControlStyle = value; }

  // A request to repaint; the window that shows the control paints it later.
  virtual void Invalidate();
  // Paints at once where a window exists (no-op otherwise).
  virtual void Repaint();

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

 protected:
  // Stores the caption text and repaints when it changed.
  virtual void setText(const std::string& value);
  // Stores the caption text and nothing else.
  void StoreText(const std::string& value) { FText = value; }
  virtual void FontChanged();
  // Called after the bounds changed.
  virtual void Resize() {}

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
  std::unique_ptr<TFont> FFont;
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
class TGraphicControl : public TControl {
  VCL_DECLARE_CLASS(TGraphicControl)

 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;

  // The canvas the control paints on while Paint runs (nullptr outside paint).
  TCanvas* Canvas() const { return FCanvas; }
  // Called by the parent window's paint handling with a canvas whose origin
  // is this control's top-left corner.
  void PaintTo(TCanvas& canvas);

 protected:
  virtual void Paint() {}

 private:
  TCanvas* FCanvas = nullptr;
};

// A control that can hold other controls.
class TWinControl : public TControl {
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

  // Lays out the children by their Align setting: top, bottom, left, right,
  // then client, each in the order they were inserted.
  virtual void AlignControls();
  int BorderWidth() const { return FBorderWidth; }
  void setBorderWidth(int value);
  int TabOrder() const { return FTabOrder; }
  void setTabOrder(int value) { FTabOrder = value; }

  void SetBounds(int left, int top, int width, int height) override;
  void Invalidate() override;
  // A child asks its window to repaint the rectangle it covers.
  virtual void InvalidateChild(TControl* child);
  // The counterpart of a window: the backend may attach a native window here.
  void* Handle() const { return FHandle; }
  void setHandle(void* value) { FHandle = value; }

  void ParentFontChanged() override;
  void ParentColorChanged() override;
  void ParentShowHintChanged() override;

 protected:
  void FontChanged() override;

 private:
  std::vector<TControl*> FControls;
  int FBorderWidth = 0;
  int FTabOrder = -1;
  void* FHandle = nullptr;
};

}  // namespace vcl
