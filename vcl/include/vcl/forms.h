#pragma once
// Forms, the application object and the screen.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/controls.h"
#include "vcl/export.h"

namespace vcl {

enum TFormBorderStyle : std::uint8_t {
  bsNone,
  bsSingle,
  bsSizeable,
  bsDialog,
  bsToolWindow,
  bsSizeToolWin
};
VCL_EXPORT const TEnumTypeInfo& FormBorderStyleTypeInfo();

enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
VCL_EXPORT const TEnumTypeInfo& BorderIconTypeInfo();

enum TPosition : std::uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};
VCL_EXPORT const TEnumTypeInfo& PositionTypeInfo();

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

class TButton;
class TCanvas;

// Where the pointer is over a form being designed.
struct TDesignPointer {
  TControl* Target = nullptr;  // the deepest control there; the form over empty space
  TPoint Local;                // the point in Target's client co-ordinates
  TPoint Pos;                  // in the form's client co-ordinates
  TPoint Screen;               // on the screen
  TShiftState Shift;           // the modifier keys and the buttons held
};

// A form designer's hold on a form it edits. The form is then one surface:
// every mouse event over it, windowed controls included, and every key in
// its window go to the designer, and no control sees them; the designer
// paints its marks (the selection) over every control.
class VCL_EXPORT TFormDesignHook {
 public:
  virtual ~TFormDesignHook() = default;
  // Mouse input; true: the designer used it.
  virtual bool DesignMouseDown(TMouseButton button, const TDesignPointer& at) = 0;
  virtual bool DesignMouseMove(const TDesignPointer& /*at*/) { return false; }
  virtual bool DesignMouseUp(TMouseButton /*button*/, const TDesignPointer& /*at*/) {
    return false;
  }
  virtual bool DesignDblClick(const TDesignPointer& /*at*/) { return false; }
  virtual bool DesignMouseWheel(int /*delta*/, const TDesignPointer& /*at*/) { return false; }
  // The platform's request for a context menu: a right click, or the menu
  // key (then `at` is where the keyboard focus would show one).
  virtual bool DesignContextMenu(const TDesignPointer& /*at*/) { return false; }
  // The cursor the pointer shows at `at`.
  virtual TCursor DesignCursor(const TDesignPointer& /*at*/) { return crArrow; }
  // True: the designer used the key.
  virtual bool DesignKeyDown(TKeyCode key, TShiftState shift) = 0;
  // The user asks to close the form's window; false keeps it open.
  virtual bool DesignCloseQuery() { return true; }
  // Paints over the form's client area, above every control.
  virtual void PaintDesignOverlay(TCanvas& /*canvas*/) {}
  // What assistive technology is told of a control of the form (the form
  // itself included): by default a selectable component named by its Name
  // and described by its class.
  virtual TAccessibleInfo DesignAccessibleInfo(const TControl& control);
};

// A top-level window. Its Width and Height are those of its client area; the
// window system adds its own frame around it.
class VCL_EXPORT TForm : public TWinControl {
  VCL_DECLARE_CLASS(TForm)

 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void setBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void setBorderIcons(TBorderIcons value) { FBorderIcons = value; }
  TPosition Position() const { return FPosition; }
  void setPosition(TPosition value) { FPosition = value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void setPixelsPerInch(int value) { FPixelsPerInch = value; }
  int TextHeight() const { return FTextHeight; }
  void setTextHeight(int value) { FTextHeight = value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void setOldCreateOrder(bool value) { FOldCreateOrder = value; }

  // The windowed control with the keyboard focus; it gets the focus when the
  // form is shown. nullptr while a graphic control has the focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void setActiveControl(TWinControl* value);
  // The control with the keyboard focus: the active control, or a graphic
  // control that takes focus (a link).
  TControl* FocusedControl() const;
  // Gives `value` the focus as far as the form is concerned (the platform's
  // focus is the control's SetFocus business); nullptr: none has it.
  void setFocusedControl(TControl* value);

  // The windowed controls in the order Tab visits them: each parent's
  // children by TabOrder (ties and unset orders in creation order), each
  // followed by its own children.
  std::vector<TWinControl*> TabOrderList() const;
  // Every control in the order Tab visits them: each parent's children in
  // creation order, windowed ones sorted by TabOrder among the places that
  // windowed children take, each windowed one followed by its own children.
  std::vector<TControl*> FocusOrderList() const;
  // Moves the focus to the next (or previous) control that can take it, from
  // `current` (or from the start), wrapping around.
  void SelectNext(TControl* current, bool forward);
  // A key pressed in the form's window: the focused graphic control may use
  // it first, then the dialog keys. True when the key was used.
  bool KeyPress(TKeyCode key, TShiftState shift);
  // A key as the platform delivers it to the form's window (`repeated`: the
  // key is held down). A designer takes every key; otherwise the dialog
  // keys, Tab and Alt with a letter or digit are used. True when used.
  bool WindowKeyDown(TKeyCode key, TShiftState shift, bool repeated = false);
  // The user asks to close the window: true when it may close.
  bool WindowCloseQuery();
  // Keys a dialog answers: Enter presses the focused button or else the
  // default one, Escape the cancel button, Tab and Shift+Tab move the focus.
  // True when the key was used.
  bool DialogKey(TKeyCode key, TShiftState shift);
  // Alt and a letter: the first control whose caption marks that letter
  // takes it (a button is pressed, a label focuses its control).
  bool DialogChar(std::string_view letter) override;
  // The default (or cancel) button that is visible and enabled; nullptr when none.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  TModalResult ModalResult() const { return FModalResult; }
  void setModalResult(TModalResult value) { FModalResult = value; }
  // Shows the form modally and returns its modal result; the platform's
  // modal loop runs inside.
  virtual TModalResult ShowModal();
  virtual void Show();
  virtual void Close();
  // A form takes the focus as a window: it comes in front, and its controls
  // keep what focus they had.
  void SetFocus() override;

  void Notification(TComponent* component, TOperation operation) override;

  // The designer editing this form; nullptr for a form that runs.
  TFormDesignHook* Designer() const { return FDesigner; }
  void setDesigner(TFormDesignHook* value);
  // A form being designed is one surface (see TFormDesignHook): the
  // platform gives all its mouse input to the form's own window and paints
  // PaintOverlay above every control.
  bool IsDesignSurface() const { return FDesigner != nullptr; }
  void PaintOverlay(TCanvas& canvas);
  // The designer's current component moved to `current` (a control of the
  // form, or the form): assistive technology hears of it as of a focus.
  void DesignFocusChanged(TControl& current);

  // Where the window stands on the screen: at Left and Top, unless the
  // program showing the form put it elsewhere. A design host shows the form
  // it designs where the screen has room, and the form keeps the place it
  // was designed with. nullopt: at Left and Top again.
  TPoint ShownAt() const { return FShownAt ? *FShownAt : TPoint{Left(), Top()}; }
  bool ShownElsewhere() const { return FShownAt.has_value(); }
  void setShownAt(std::optional<TPoint> value);

  // The control a mouse button went down over: it gets the moves and the
  // release until the last button is up. nullptr when none.
  TControl* MouseCapture() const;
  void setMouseCapture(TControl* value);

 protected:
  std::unique_ptr<TWindowPeer> CreatePeer(TBackend& backend) override;

 private:
  // Gives the focus to the active control, or the first windowed control
  // that takes it: a form shown by the mouse user looks as it always did.
  void FocusFirst();
  void SelectFrom(const std::vector<TControl*>& order, TControl* current, bool forward);
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FOldCreateOrder = false;
  TWinControl* FActiveControl = nullptr;
  TControl* FFocusedGraphic = nullptr;
  TModalResult FModalResult = mrNone;
  TFormDesignHook* FDesigner = nullptr;
  std::optional<TPoint> FShownAt;
  TGuardedPtr<TControl> FMouseCapture;
};

// The application object: owner of dialogs, holder of the main window handle.
class VCL_EXPORT TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  // The window handle given to the platform as owner of boxes and shell requests.
  std::intptr_t Handle() const { return FHandle; }
  void setHandle(std::intptr_t value) { FHandle = value; }
  const std::string& Title() const { return FTitle; }
  void setTitle(const std::string& value) { FTitle = value; }

 private:
  std::intptr_t FHandle = 0;
  std::string FTitle;
};

// The screen: its cursor table maps cursor numbers to cursor images.
class VCL_EXPORT TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* owner);
  // The cursor registered under `index`; the default cursor when none is.
  HCURSOR Cursors(int index) const;
  bool HasCursor(int index) const { return FCursors.count(index) != 0; }
  void setCursors(int index, HCURSOR cursor);

 private:
  std::map<int, HCURSOR> FCursors;
};

extern VCL_EXPORT TApplication* Application;
extern VCL_EXPORT TScreen* Screen;

}  // namespace vcl
