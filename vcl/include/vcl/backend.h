#pragma once
// The seam between the framework and the platform. Framework code reaches the
// window system only through TBackend (one channel for every platform action)
// and the devices and window peers it hands out. A program that installs no
// backend runs on the null backend, which shows nothing and keeps no record.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/controls.h"
#include "vcl/export.h"
#include "vcl/graphics.h"

namespace vcl {

class TForm;
class TPopupMenu;
enum class TPopupTrigger : std::uint8_t;
class TOpenDialog;
class TButton;
class TComboBox;
class TPageControl;

struct VCL_EXPORT TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// A run of text in one font made ready for drawing by the backend that was in
// use: measured and laid out once, so that a device draws it again without
// doing either. Only the backend's own devices look inside; to the framework
// it is a handle that a caller keeps (see TKeptText). The same text in the
// same font may be handed to many callers as one shared handle.
class VCL_EXPORT TPreparedText {
 public:
  virtual ~TPreparedText();
  // What made the handle, so that a device knows its own at a glance: any
  // address the maker owns.
  const void* Maker() const { return FMaker; }

 protected:
  explicit TPreparedText(const void* maker) : FMaker(maker) {}

 private:
  const void* FMaker;
};

// What a canvas draws on. Co-ordinates are relative to the current origin;
// colours may be system colours (resolve them with ColorToRGB).
class VCL_EXPORT TCanvasDevice {
 public:
  virtual ~TCanvasDevice();

  // Width of `text` on one line and the height of a line, in `font`, as this
  // device draws them. The default asks the backend in use.
  virtual TSize TextExtent(const TFont& font, std::string_view text);
  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // One run of text in one font: (x, y) is the top-left corner of its line
  // cell. With a background the cell behind the run is filled first.
  virtual void DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                           std::optional<TColor> background) = 0;
  // A run prepared by the current backend (see TBackend::PrepareText), with
  // the text and font it was prepared for. A device that does not know the
  // handle draws the text as an ordinary run.
  virtual void DrawPreparedRun(TPoint at, std::string_view text, const TFont& font,
                               std::optional<TColor> background,
                               const TPreparedText& /*prepared*/) {
    DrawTextRun(at, text, font, background);
  }
  // The picture at its own size; pixels of `transparent` are left undrawn.
  virtual void DrawBitmap(TPoint at, const TBitmap& bitmap, std::optional<TColor> transparent) = 0;
  // A dotted one-pixel frame on the inside of `rect`, every other pixel set,
  // as desktops mark the keyboard focus. The default plots it with FillRect.
  virtual void DrawFocusRect(const TRect& rect, TColor color);
  // Told of each TCanvas::DrawText call before its runs arrive; for recorders.
  virtual void NoteDrawText(std::string_view /*text*/, const TRect& /*rect*/, unsigned /*flags*/,
                            const TFont& /*font*/, const TBrush& /*brush*/) {}

  // State stack: Save, then Translate and IntersectClip, then Restore.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Translate(int dx, int dy) = 0;
  virtual void IntersectClip(const TRect& rect) = 0;
  // The clip cut to pieces that do not overlap. A device that cannot cut to
  // pieces keeps their bounds: it draws more, never less.
  virtual void IntersectClip(const std::vector<TRect>& pieces);
  // The part of the surface that drawing can reach now (the surface within
  // the current clip), relative to the current origin; nullopt where the
  // device cannot tell, and everything may be seen. Text beyond it is
  // neither measured in full nor drawn.
  virtual std::optional<TRect> VisibleBounds() const { return std::nullopt; }

  // Between BeginInk and EndInk nothing is drawn: each drawing call adds to
  // `boxes` the box it would leave ink in (for text, the box of its letters,
  // not of its line cell), cut to the clip, relative to the origin when
  // BeginInk was called. False, and nothing changes, where the device cannot
  // tell.
  virtual bool BeginInk(std::vector<TRect>& /*boxes*/) { return false; }
  virtual void EndInk() {}
};

// The platform's window behind a windowed control. The control creates it
// when it is first shown, owns it, and tells it what changed; the platform
// reports input back by calling the control.
class VCL_EXPORT TWindowPeer {
 public:
  virtual ~TWindowPeer();
  // Position, size, visibility, enabled state or caption changed.
  virtual void BoundsChanged() = 0;
  virtual void VisibleChanged() = 0;
  virtual void EnabledChanged() {}
  virtual void TextChanged() {}
  // Kind-specific state: items, selection, default flag, active page...
  virtual void StateChanged() {}
  // `rect`, in the control's client co-ordinates, needs painting.
  virtual void Invalidate(const TRect& rect) = 0;
  virtual void SetFocus() = 0;
  // A top-level window comes in front and takes the keyboard.
  virtual void Activate() { SetFocus(); }
  // A window may be freed while the platform is inside one of its own
  // handlers; the peer then lets go of the control at once and of its
  // native window later.
};

// A watch that a backend keeps on a file descriptor for its caller; freeing
// it ends the watch.
class VCL_EXPORT TDescriptorWatch {
 public:
  virtual ~TDescriptorWatch();
};

// Message boxes, by name.
enum class TMessageButtons : std::uint8_t { Ok, OkCancel, YesNoCancel, YesNo };
enum class TMessageIcon : std::uint8_t { None, Error, Question, Warning, Information };
enum class TMessageAnswer : std::uint8_t { Ok, Cancel, Yes, No };

struct VCL_EXPORT TMessageBoxRequest {
  std::intptr_t Owner = 0;
  std::string Text;
  std::string Caption;
  TMessageButtons Buttons = TMessageButtons::Ok;
  TMessageIcon Icon = TMessageIcon::None;
  // What Enter answers, and what a platform that cannot ask anybody returns.
  TMessageAnswer DefaultAnswer() const;
};

class VCL_EXPORT TBackend {
 public:
  virtual ~TBackend();

  // Width of `text` on one line and the height of a line, in `font`.
  virtual TSize TextExtent(const TFont& font, std::string_view text) = 0;
  // `text` (one line, no prefix ampersands) in `font`, ready to be drawn
  // again and again by this backend's devices; nullptr where the backend has
  // nothing to keep (its devices then draw ordinary runs).
  virtual std::shared_ptr<const TPreparedText> PrepareText(const TFont& /*font*/,
                                                           std::string_view /*text*/) {
    return nullptr;
  }

  // ---- windows ----
  // The native window of a windowed control; nullptr where the platform has
  // none (the control is then painted by its parent, as a graphic control).
  virtual std::unique_ptr<TWindowPeer> CreateFormPeer(TForm& form);
  virtual std::unique_ptr<TWindowPeer> CreateContainerPeer(TWinControl& control);
  virtual std::unique_ptr<TWindowPeer> CreateButtonPeer(TButton& button);
  virtual std::unique_ptr<TWindowPeer> CreateComboBoxPeer(TComboBox& combo);
  virtual std::unique_ptr<TWindowPeer> CreatePageControlPeer(TPageControl& pages);

  // `rect` of a top-level window without a peer needs painting.
  virtual void InvalidateRect(TWinControl& window, const TRect& rect) = 0;
  virtual void ShowForm(TForm& form) = 0;
  virtual void HideForm(TForm& form) = 0;
  // Runs a modal loop for `form` until its ModalResult is set or it closes.
  virtual int ShowModal(TForm& form) = 0;
  // The form goes away (its peer, if any, has gone already).
  virtual void FormDestroyed(TForm& /*form*/) {}

  // ---- menus and dialogs ----
  // Shows the menu at a screen point and runs the chosen item's Click; a
  // menu asked for from the keyboard opens with its first entry active.
  virtual void Popup(TPopupMenu& menu, int x, int y, TPopupTrigger trigger) = 0;
  virtual TMessageAnswer MessageBox(const TMessageBoxRequest& request) = 0;
  // Runs the open-file dialog; true when the user accepted a file, whose
  // full path is then in the dialog's FileName.
  virtual bool ExecuteOpenDialog(TOpenDialog& dialog) = 0;

  // ---- clipboard ----
  // Raises Exception when the platform refuses the text.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;

  // ---- the desktop ----
  // The RGB value of system colour number `index` (clSystemColor | index)
  // in the desktop's theme; the default is a fixed light theme, so results
  // do not depend on the machine. nullopt: no such system colour.
  virtual std::optional<TColor> SystemColor(int index);
  // Assistive technology (a screen reader) should re-read what `control`
  // tells of itself (TControl::AccessibleInfo).
  virtual void AccessibilityChanged(TControl& /*control*/, TAccessibleChange /*change*/) {}

  // ---- files ----
  // Calls `ready` on the GUI thread, from the event loop, whenever `fd` has
  // something to read, until the returned watch is freed; `ready` reads what
  // is there. nullptr where the backend runs no event loop (the null backend):
  // the caller then waits on `fd` itself, with poll(2) or its own loop.
  virtual std::unique_ptr<TDescriptorWatch> WatchDescriptor(int fd, std::function<void()> ready);
};

// Text metrics of a platform without fonts: every character (code point) is
// CharWidth wide and every line LineHeight high, both derived from the
// font's height alone.
struct VCL_EXPORT THeadlessMetrics {
  static constexpr int Leading = 2;
  // abs(Height) / 2 + 1 pixels; bold adds one.
  static int CharWidth(const TFont& font);
  static int LineHeight(const TFont& font);
};

// The backend of a program that chose none: fixed text metrics, no windows,
// message boxes on standard error with their default answer, modal forms and
// file dialogs cancelled at once, menus closed with nothing chosen, and a
// clipboard that lives inside the process.
class VCL_EXPORT TNullBackend : public TBackend {
 public:
  TSize TextExtent(const TFont& font, std::string_view text) override;
  void InvalidateRect(TWinControl& window, const TRect& rect) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  int ShowModal(TForm& form) override;
  void Popup(TPopupMenu& menu, int x, int y, TPopupTrigger trigger) override;
  TMessageAnswer MessageBox(const TMessageBoxRequest& request) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

 private:
  std::string FClipboard;
};

// The backend in use; never null (the null backend unless another is set).
VCL_EXPORT TBackend& CurrentBackend();
// Installs `backend` (nullptr: the null backend) and returns the previous one.
VCL_EXPORT TBackend* SetBackend(TBackend* backend);

class VCL_EXPORT TScopedBackend {
 public:
  explicit TScopedBackend(TBackend& backend) : FPrevious(SetBackend(&backend)) {}
  ~TScopedBackend() { SetBackend(FPrevious); }
  TScopedBackend(const TScopedBackend&) = delete;
  TScopedBackend& operator=(const TScopedBackend&) = delete;

 private:
  TBackend* FPrevious;
};

}  // namespace vcl
