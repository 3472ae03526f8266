#pragma once
// Forms, the application object and the screen.

#include <cstdint>
#include <map>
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

// A form designer's hold on a form it edits: the platform gives it mouse
// presses and keys before the controls see them, and lets it paint its marks
// (the selection) over the form.
class VCL_EXPORT TFormDesignHook {
 public:
  virtual ~TFormDesignHook() = default;
  // A button went down over `target` (the deepest control under the mouse,
  // the form itself over empty space) at `local`, in target's client
  // co-ordinates. True: the designer used it and the control sees nothing.
  virtual bool DesignMouseDown(TControl* target, TMouseButton button, TShiftState shift,
                               TPoint local) = 0;
  // True: the designer used the key.
  virtual bool DesignKeyDown(TKeyCode key, TShiftState shift) = 0;
  // Paints over the form's client area after everything else.
  virtual void PaintDesignOverlay(TCanvas& /*canvas*/) {}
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

  void Notification(TComponent* component, TOperation operation) override;

  // The designer editing this form; nullptr for a form that runs.
  TFormDesignHook* Designer() const { return FDesigner; }
  void setDesigner(TFormDesignHook* value) { FDesigner = value; }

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
