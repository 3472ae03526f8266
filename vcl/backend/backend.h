#pragma once
// The seam between the framework and the platform. Framework code reaches the
// window system only through TBackend and TCanvasDevice; a headless backend
// that records everything is installed until a program chooses another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vcl/controls.h"
#include "vcl/graphics.h"

namespace vcl {

class TForm;
class TPopupMenu;

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// What a canvas draws on. Co-ordinates are relative to the current origin;
// colours may be system colours (resolve them with ColorToRGB).
class TCanvasDevice {
 public:
  virtual ~TCanvasDevice();

  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // One run of text in one font: (x, y) is the top-left corner of its line
  // cell. With a background the cell behind the run is filled first.
  virtual void DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                           std::optional<TColor> background) = 0;
  // The picture at its own size; pixels of `transparent` are left undrawn.
  virtual void DrawBitmap(TPoint at, const TBitmap& bitmap, std::optional<TColor> transparent) = 0;
  // Told of each TCanvas::DrawText call before its runs arrive; for recorders.
  virtual void NoteDrawText(std::string_view /*text*/, const TRect& /*rect*/, unsigned /*flags*/,
                            const TFont& /*font*/, const TBrush& /*brush*/) {}

  // State stack: Save, then Translate and IntersectClip, then Restore.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Translate(int dx, int dy) = 0;
  virtual void IntersectClip(const TRect& rect) = 0;
};

// Button values a message box returns.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class TBackend {
 public:
  virtual ~TBackend();

  // Width of `text` on one line and the height of a line, in `font`.
  virtual TSize TextExtent(const TFont& font, std::string_view text) = 0;

  // `rect` of a top-level window's client area needs painting.
  virtual void InvalidateRect(TWinControl& window, const TRect& rect) = 0;
  virtual void ShowForm(TForm& form) = 0;
  virtual void HideForm(TForm& form) = 0;
  // The form goes away; the platform drops its window.
  virtual void FormDestroyed(TForm& form) = 0;
  // Runs a modal loop for `form` until its ModalResult is set or it closes.
  virtual int ShowModal(TForm& form) = 0;

  // Shows the menu at a screen point and runs the chosen item's Click.
  virtual void Popup(TPopupMenu& menu, int x, int y) = 0;
  virtual int MessageBox(std::intptr_t owner, const std::string& text, const std::string& caption,
                         unsigned flags) = 0;
};

// The backend in use; never null (the headless one unless another is set).
TBackend& CurrentBackend();
// Installs `backend` (nullptr: the headless default) and returns the previous one.
TBackend* SetBackend(TBackend* backend);

class TScopedBackend {
 public:
  explicit TScopedBackend(TBackend& backend) : FPrevious(SetBackend(&backend)) {}
  ~TScopedBackend() { SetBackend(FPrevious); }
  TScopedBackend(const TScopedBackend&) = delete;
  TScopedBackend& operator=(const TScopedBackend&) = delete;

 private:
  TBackend* FPrevious;
};

// ---- platform-neutral helpers that backends share ----

// Paints a window's client area onto `canvas`: its background, then every
// visible child in z-order (first inserted lowest). Windowed children are
// painted by the same call (a panel draws its face, frame and caption);
// graphic controls paint themselves through PaintTo.
void PaintWindow(TWinControl& window, TCanvas& canvas);

// The deepest visible control under a client point of `window` (the window
// itself when no child is there), and the point in that control's co-ordinates.
struct THitTest {
  TControl* Control = nullptr;
  TPoint Local;
};
THitTest ControlAtPoint(TWinControl& window, TPoint p);

// The cursor a control shows: its own, or its parents' when it has crDefault.
TCursor EffectiveCursor(const TControl& control);

}  // namespace vcl
