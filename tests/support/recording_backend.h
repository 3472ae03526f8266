#pragma once
// Test support: a canvas device that records every call (and can paint into
// a TBitmap), and a backend that records what was shown and answers from
// scripts.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/backend.h"
#include "vcl/dialogs.h"
#include "vcl/menus.h"

namespace vcl {

struct TDrawCall {
  enum class Kind {
    DrawText,  // a TCanvas::DrawText call as made: text, rect, flags, font, brush
    Text,      // one run of glyphs: text, rect = its cell, font, background
    Fill,      // rect, Color
    Bitmap,    // rect = where the picture lands, Transparent
  };
  Kind kind = Kind::Fill;
  // Device co-ordinates (the canvas origin already applied).
  TRect rect;
  // The clip in effect, in device co-ordinates; nullopt when unclipped.
  std::optional<TRect> clip;
  std::string text;
  unsigned flags = 0;
  TColor Color = clNone;  // fill colour, or the font colour of text
  std::string fontName;
  int fontHeight = 0;
  TFontStyles fontStyle;
  TColor brushColor = clNone;
  TBrushStyle brushStyle = bsSolid;
  std::optional<TColor> background;   // Text: the cell filled behind the run
  std::optional<TColor> transparent;  // Bitmap: the colour left undrawn
};

// Every field of a call, as one string; and of each call of a list. Two
// paints that must look alike compare equal this way.
std::string Describe(const TDrawCall& call);
std::vector<std::string> Describe(const std::vector<TDrawCall>& calls);

// Records every call. Given a target picture it also paints into it: fills and
// pictures exactly, each character as a solid block inset by one pixel in its
// cell, underline as a line under the blocks, strike-out through them.
class TRecordingCanvasDevice : public TCanvasDevice {
 public:
  explicit TRecordingCanvasDevice(TBitmap* target = nullptr) : FTarget(target) {}

  std::vector<TDrawCall> Calls;
  std::vector<TDrawCall> CallsOf(TDrawCall::Kind kind) const;
  // The text of all Text runs in drawing order, concatenated.
  std::string DrawnText() const;

  void FillRect(const TRect& rect, TColor color) override;
  void DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                   std::optional<TColor> background) override;
  void DrawBitmap(TPoint at, const TBitmap& bitmap, std::optional<TColor> transparent) override;
  void NoteDrawText(std::string_view text, const TRect& rect, unsigned flags, const TFont& font,
                    const TBrush& brush) override;
  void Save() override;
  void Restore() override;
  void Translate(int dx, int dy) override;
  void IntersectClip(const TRect& rect) override;

 private:
  struct State {
    TPoint origin;
    std::optional<TRect> clip;
  };
  TRect ToDevice(const TRect& r) const;
  void Plot(int x, int y, TColor color);
  void FillDevice(const TRect& r, TColor color);

  TBitmap* FTarget;
  State FState;
  std::vector<State> FStack;
};

// The backend tests select (with TScopedBackend): the null backend's metrics
// and clipboard, plus a record of what was shown and scripted answers for
// modal loops, menus, message boxes and file dialogs.
class TRecordingBackend : public TNullBackend {
 public:
  void InvalidateRect(TWinControl& window, const TRect& rect) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  void FormDestroyed(TForm& form) override;
  int ShowModal(TForm& form) override;
  void Popup(TPopupMenu& menu, int x, int y, TPopupTrigger trigger) override;
  TMessageAnswer MessageBox(const TMessageBoxRequest& request) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog) override;
  void SetClipboardText(const std::string& text) override;
  void AccessibilityChanged(TControl& control, TAccessibleChange change) override {
    AccessibilityNotes.push_back({&control, change});
  }

  // ---- scripts: each modal loop, menu, box or dialog takes the next entry ----
  // Runs with the form shown; returns the modal result. Without an entry a
  // modal loop ends with mrCancel.
  std::deque<std::function<int(TForm&)>> ModalScript;
  void QueueModalResult(int result) {
    ModalScript.push_back([result](TForm&) { return result; });
  }
  // Without an entry a popup menu closes with nothing chosen.
  std::deque<std::function<void(TPopupMenu&)>> PopupScript;
  // Chooses the item whose caption is `caption` ('&' included).
  void QueuePopupChoice(std::string caption);
  // Without an entry a message box answers as its default button does.
  std::deque<TMessageAnswer> MessageBoxAnswers;
  // What the user types into the next open-file dialog, in turn: a name the
  // dialog refuses under its options is followed by the next one, and
  // nullopt (or no entry left) cancels.
  std::deque<std::optional<std::string>> OpenDialogAnswers;
  // Makes the next clipboard writes fail, as a platform that refuses them.
  bool FailClipboard = false;
  // Message boxes also go to stderr.
  bool EchoMessageBoxes = false;

  // ---- records ----
  struct TInvalidation {
    TWinControl* Window;
    TRect Rect;
  };
  struct TPopupCall {
    TPoint At;
    std::vector<std::string> Captions;  // top level, in order
    TPopupTrigger Trigger = TPopupTrigger::Mouse;
  };
  struct TOpenDialogCall {
    std::string Title;
    std::vector<TFilterEntry> Filters;
    int StartFilter = 0;
    std::vector<std::string> Refused;  // "name: reason"
  };
  struct TAccessibilityNote {
    TControl* Control;
    TAccessibleChange Change;
    bool operator==(const TAccessibilityNote&) const = default;
  };
  std::vector<TAccessibilityNote> AccessibilityNotes;
  std::vector<TInvalidation> Invalidations;
  std::vector<TForm*> ShownForms;
  std::vector<std::string> ModalForms;  // Name of each form shown modally
  std::vector<TPopupCall> Popups;
  std::vector<TMessageBoxRequest> MessageBoxes;
  std::vector<TOpenDialogCall> OpenDialogs;
};

}  // namespace vcl
