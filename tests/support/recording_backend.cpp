/*
 * Test doubles for painting and for the platform. TRecordingCanvasDevice appends one TDrawCall per
 * drawing call to Calls, with the rect moved by the current origin and the current clip attached;
 * given a target bitmap it also paints blocks, lines and pixels into it, clipped to both the
 * bitmap and the clip. Save and Restore keep a stack of origin and clip, which Translate and
 * IntersectClip change. TRecordingBackend records each form, invalidation, menu, message box and
 * dialog, and takes scripted answers from the front of its queues, falling back to a default when
 * a queue is empty.
 */
#include "support/recording_backend.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/sysutils.h"

namespace vcl {

// ---- recording device ----------------------------------------------------------

namespace {
// Without a clip the result is b itself. An empty intersection collapses to zero size instead of
// inverting: a 0,0,10,10 and b 20,0,30,10 give Left 20 and Right 10, so Right becomes 20.
std::optional<TRect> Intersect(const std::optional<TRect>& a, const TRect& b) {
  if (!a) return b;
  TRect r{std::max(a->Left, b.Left), std::max(a->Top, b.Top), std::min(a->Right, b.Right),
          std::min(a->Bottom, b.Bottom)};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them advances one cell per character,
// not per byte.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::vector<TDrawCall> TRecordingCanvasDevice::CallsOf(TDrawCall::Kind kind) const {
  std::vector<TDrawCall> out;
  for (const TDrawCall& c : Calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

std::string Describe(const TDrawCall& c) {
  auto rect = [](const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
           "," + std::to_string(r.Bottom);
  };
  return std::to_string(static_cast<int>(c.kind)) + " [" + rect(c.rect) + "] clip " +
         (c.clip ? rect(*c.clip) : "none") + " '" + c.text + "' flags " + std::to_string(c.flags) +
         " colour " + std::to_string(c.Color) + " " + c.fontName + " " +
         std::to_string(c.fontHeight) + " style " + std::to_string(c.fontStyle.ToBits()) +
         " brush " + std::to_string(c.brushColor) + "/" + std::to_string(c.brushStyle) +
         " background " + (c.background ? std::to_string(*c.background) : "none");
}

std::vector<std::string> Describe(const std::vector<TDrawCall>& calls) {
  std::vector<std::string> out;
  for (const TDrawCall& c : calls) out.push_back(Describe(c));
  return out;
}

std::string TRecordingCanvasDevice::DrawnText() const {
  std::string out;
  for (const TDrawCall& c : Calls)
    if (c.kind == TDrawCall::Kind::Text) out += c.text;
  return out;
}

// Applies the origin only; clipping is left to Plot.
TRect TRecordingCanvasDevice::ToDevice(const TRect& r) const {
  return {r.Left + FState.origin.X, r.Top + FState.origin.Y, r.Right + FState.origin.X,
          r.Bottom + FState.origin.Y};
}

// Drops points outside the target or outside the device-space clip, and stores the colour as RGB
// after ColorToRGB.
void TRecordingCanvasDevice::Plot(int x, int y, TColor color) {
  if (FTarget == nullptr || x < 0 || y < 0 || x >= FTarget->Width() || y >= FTarget->Height())
    return;
  if (FState.clip && !FState.clip->Contains({x, y})) return;
  FTarget->setPixel(x, y, ColorToRGB(color));
}

// Clamps to the bitmap with Right and Bottom exclusive; each pixel still goes through Plot so the
// clip applies.
void TRecordingCanvasDevice::FillDevice(const TRect& r, TColor color) {
  if (FTarget == nullptr) return;
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, FTarget->Height()); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, FTarget->Width()); ++x)
      Plot(x, y, color);
}

void TRecordingCanvasDevice::FillRect(const TRect& rect, TColor color) {
  TDrawCall c;
  c.kind = TDrawCall::Kind::Fill;
  c.rect = ToDevice(rect);
  c.clip = FState.clip;
  c.Color = color;
  Calls.push_back(c);
  FillDevice(c.rect, color);
}

// The cell is one character width per UTF-8 character and one line high: "ab" at 2,3 with width 6
// and height 10 gives 2,3,14,13 before the origin is added.
void TRecordingCanvasDevice::DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                                         std::optional<TColor> background) {
  const int cw = THeadlessMetrics::CharWidth(font);
  const int lh = THeadlessMetrics::LineHeight(font);
  TDrawCall c;
  c.kind = TDrawCall::Kind::Text;
  c.rect = ToDevice({at.X, at.Y, at.X + cw * static_cast<int>(Utf8Length(text)), at.Y + lh});
  c.clip = FState.clip;
  c.text = std::string(text);
  c.Color = font.Color();
  c.fontName = font.Name();
  c.fontHeight = font.Height();
  c.fontStyle = font.Style();
  c.background = background;
  Calls.push_back(c);
  if (FTarget == nullptr) return;

  if (background) FillDevice(c.rect, *background);
  // Glyph blocks start one row below the cell top and stop Leading rows above its bottom; each
  // block is inset one pixel at the left and the right of its cell.
  const int glyphTop = c.rect.Top + 1;
  const int glyphBottom = c.rect.Top + lh - THeadlessMetrics::Leading;  // exclusive
  int x = c.rect.Left;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (text[i] != ' ') FillDevice({x + 1, glyphTop, x + cw - 1, glyphBottom}, font.Color());
    x += cw;
  }
  // Underline is the single row just below the blocks, across the whole run; strike-out is the
  // middle row of the block span.
  if (font.Style().Contains(fsUnderline))
    FillDevice({c.rect.Left, glyphBottom, c.rect.Right, glyphBottom + 1}, font.Color());
  if (font.Style().Contains(fsStrikeOut)) {
    const int mid = (glyphTop + glyphBottom) / 2;
    FillDevice({c.rect.Left, mid, c.rect.Right, mid + 1}, font.Color());
  }
}

void TRecordingCanvasDevice::DrawBitmap(TPoint at, const TBitmap& bitmap,
                                        std::optional<TColor> transparent) {
  TDrawCall c;
  c.kind = TDrawCall::Kind::Bitmap;
  c.rect = ToDevice({at.X, at.Y, at.X + bitmap.Width(), at.Y + bitmap.Height()});
  c.clip = FState.clip;
  c.transparent = transparent;
  Calls.push_back(c);
  if (FTarget == nullptr) return;
  // The transparent colour is compared as RGB against the bitmap's stored pixels, so a system
  // colour matches its RGB value.
  const TColor skip = transparent ? ColorToRGB(*transparent) : clNone;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor p = bitmap.Pixel(x, y);
      if (transparent && p == skip) continue;
      Plot(c.rect.Left + x, c.rect.Top + y, p);
    }
}

// Records the call only; no pixels are painted for it.
void TRecordingCanvasDevice::NoteDrawText(std::string_view text, const TRect& rect, unsigned flags,
                                          const TFont& font, const TBrush& brush) {
  TDrawCall c;
  c.kind = TDrawCall::Kind::DrawText;
  c.rect = ToDevice(rect);
  c.clip = FState.clip;
  c.text = std::string(text);
  c.flags = flags;
  c.Color = font.Color();
  c.fontName = font.Name();
  c.fontHeight = font.Height();
  c.fontStyle = font.Style();
  c.brushColor = brush.Color();
  c.brushStyle = brush.Style();
  Calls.push_back(c);
}

void TRecordingCanvasDevice::Save() {
  FStack.push_back(FState);
}

// Restore with nothing saved leaves the state as it is.
void TRecordingCanvasDevice::Restore() {
  if (FStack.empty()) return;
  FState = FStack.back();
  FStack.pop_back();
}

void TRecordingCanvasDevice::Translate(int dx, int dy) {
  FState.origin.X += dx;
  FState.origin.Y += dy;
}

// The rect is converted with the current origin first, so a later Translate does not move the
// clip.
void TRecordingCanvasDevice::IntersectClip(const TRect& rect) {
  FState.clip = Intersect(FState.clip, ToDevice(rect));
}

// ---- backend -------------------------------------------------------------------

void TRecordingBackend::InvalidateRect(TWinControl& window, const TRect& rect) {
  // Every invalidation is kept in order; nothing is merged.
  Invalidations.push_back({&window, rect});
}

// Showing a form already shown leaves ShownForms unchanged.
void TRecordingBackend::ShowForm(TForm& form) {
  if (std::find(ShownForms.begin(), ShownForms.end(), &form) == ShownForms.end())
    ShownForms.push_back(&form);
}

void TRecordingBackend::HideForm(TForm& form) {
  ShownForms.erase(std::remove(ShownForms.begin(), ShownForms.end(), &form), ShownForms.end());
}

// Dropping a destroyed form keeps ShownForms from holding a pointer to it.
void TRecordingBackend::FormDestroyed(TForm& form) {
  HideForm(form);
}

// The form's name is recorded before the script runs; without a script entry the result is
// mrCancel.
int TRecordingBackend::ShowModal(TForm& form) {
  ModalForms.push_back(form.Name());
  ShowForm(form);
  int result = mrCancel;
  if (!ModalScript.empty()) {
    auto step = std::move(ModalScript.front());
    ModalScript.pop_front();
    // The script may free the form; only touch it again while it lives.
    const TGuardedPtr<TForm> alive(&form);
    result = step(form);
    // A form freed by the script is not touched again: no modal result is set and it is not
    // hidden.
    if (!alive) return result;
  }
  form.setModalResult(result);
  HideForm(form);
  return result;
}

// Matches top-level captions only and clicks the first match; with no match nothing is chosen.
void TRecordingBackend::QueuePopupChoice(std::string caption) {
  PopupScript.push_back([caption = std::move(caption)](TPopupMenu& menu) {
    TMenuItem* root = menu.Items();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Caption() == caption) {
        root->Items(i)->Click();
        return;
      }
  });
}

// The captions are taken before the script runs, so the record shows the menu as it was popped up.
void TRecordingBackend::Popup(TPopupMenu& menu, int x, int y, TPopupTrigger trigger) {
  TPopupCall call{{x, y}, {}, trigger};
  for (int i = 0; i < menu.Items()->Count(); ++i)
    call.Captions.push_back(menu.Items()->Items(i)->Caption());
  Popups.push_back(std::move(call));
  if (PopupScript.empty()) return;
  auto step = std::move(PopupScript.front());
  PopupScript.pop_front();
  step(menu);
}

// Answers are consumed front first, one per box.
TMessageAnswer TRecordingBackend::MessageBox(const TMessageBoxRequest& request) {
  MessageBoxes.push_back(request);
  if (EchoMessageBoxes)
    std::cerr << (request.Caption.empty() ? std::string() : request.Caption + ": ") << request.Text
              << std::endl;
  if (MessageBoxAnswers.empty()) return request.DefaultAnswer();
  const TMessageAnswer answer = MessageBoxAnswers.front();
  MessageBoxAnswers.pop_front();
  return answer;
}

// Each refused name uses up one answer and adds a note; the call is recorded once, after the loop,
// with every refusal, and the file name is set only when a name is accepted.
bool TRecordingBackend::ExecuteOpenDialog(TOpenDialog& dialog) {
  TOpenDialogCall call{dialog.Title(), ParseFilter(dialog.Filter()), dialog.StartFilter(), {}};
  bool accepted = false;
  while (!OpenDialogAnswers.empty()) {
    std::optional<std::string> typed = std::move(OpenDialogAnswers.front());
    OpenDialogAnswers.pop_front();
    if (!typed) break;
    // Typed as if in the current folder.
    const TOpenDialog::TChoice choice = dialog.Choose(*typed, {});
    if (!choice.Refusal.empty()) {
      // The dialog stays open and says why; the user types again.
      call.Refused.push_back(choice.FileName + ": " + choice.Refusal);
      continue;
    }
    dialog.setFileName(choice.FileName);
    accepted = true;
    break;
  }
  OpenDialogs.push_back(std::move(call));
  return accepted;
}

void TRecordingBackend::SetClipboardText(const std::string& text) {
  // Throws before the null backend sees the text, so the stored clipboard text stays as it was.
  if (FailClipboard) throw Exception("Cannot open clipboard");
  TNullBackend::SetClipboardText(text);
}

}  // namespace vcl
