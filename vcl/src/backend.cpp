/*
 * Supplies the backend base defaults, the canvas device's fallbacks, the headless text metrics, a
 * null backend that shows nothing, and the process-wide slot that picks the backend in use.
 * CurrentBackend reads the slot and falls back to a never-destroyed TNullBackend while none is
 * set. SetBackend swaps the slot, hands back the previous pointer without deleting it, and bumps a
 * generation counter that detail::BackendGeneration exposes so other code can notice a switch.
 */
#include "vcl/backend.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "vcl/limits.h"
#include "vcl/private/backendgeneration.h"
#include "vcl/sysutils.h"

namespace vcl {

TCanvasDevice::~TCanvasDevice() = default;
TWindowPeer::~TWindowPeer() = default;
TBackend::~TBackend() = default;
TDescriptorWatch::~TDescriptorWatch() = default;

// The base backend offers no descriptor watching; it returns null and drops the callback.
std::unique_ptr<TDescriptorWatch> TBackend::WatchDescriptor(int /*fd*/,
                                                            std::function<void()> /*ready*/) {
  return nullptr;
}

TPreparedText::~TPreparedText() = default;

// Measures through whichever backend is current, so a device measures text the same way the
// backend does.
TSize TCanvasDevice::TextExtent(const TFont& font, std::string_view text) {
  return CurrentBackend().TextExtent(font, text);
}

// Clips to the bounding rectangle of all pieces, not their exact union, so gaps between pieces
// stay drawable.
void TCanvasDevice::IntersectClip(const std::vector<TRect>& pieces) {
  TRect bounds;
  for (const TRect& p : pieces) bounds = bounds.Union(p);
  IntersectClip(bounds);
}
void TCanvasDevice::DrawFocusRect(const TRect& rect, TColor color) {
  // A checkerboard of the frame's pixels, walked clockwise from the top-left.
  const int right = rect.Right - 1;
  const int bottom = rect.Bottom - 1;
  // A rectangle with no width or height draws nothing.
  if (right < rect.Left || bottom < rect.Top) return;
  auto dot = [&](int x, int y) {
    // Pixels whose offset from the top-left corner sums to an even number are lit, so neighbours
    // along the frame alternate; for {0,0,4,3} the top row lights x=0 and x=2.
    if ((x - rect.Left + y - rect.Top) % 2 == 0) FillRect({x, y, x + 1, y + 1}, color);
  };
  for (int x = rect.Left; x <= right; ++x) dot(x, rect.Top);
  for (int y = rect.Top + 1; y <= bottom; ++y) dot(right, y);
  // Skipped for a one-row rectangle, whose bottom row is its top row and is already drawn.
  if (bottom > rect.Top)
    for (int x = right - 1; x >= rect.Left; --x) dot(x, bottom);
  // Skipped for a one-column rectangle, whose left column is its right column.
  if (right > rect.Left)
    for (int y = bottom - 1; y > rect.Top; --y) dot(rect.Left, y);
}

TMessageAnswer TMessageBoxRequest::DefaultAnswer() const {
  switch (Buttons) {
    case TMessageButtons::YesNo:
    case TMessageButtons::YesNoCancel:
      return TMessageAnswer::Yes;
    default:
      return TMessageAnswer::Ok;
  }
}

std::unique_ptr<TWindowPeer> TBackend::CreateFormPeer(TForm&) {
  return nullptr;
}
std::unique_ptr<TWindowPeer> TBackend::CreateContainerPeer(TWinControl&) {
  return nullptr;
}
std::unique_ptr<TWindowPeer> TBackend::CreateButtonPeer(TButton&) {
  return nullptr;
}
std::unique_ptr<TWindowPeer> TBackend::CreateComboBoxPeer(TComboBox&) {
  return nullptr;
}
std::unique_ptr<TWindowPeer> TBackend::CreatePageControlPeer(TPageControl&) {
  return nullptr;
}

// ---- metrics ------------------------------------------------------------------

int THeadlessMetrics::CharWidth(const TFont& font) {
  // Half the absolute font height plus one, and one more for bold; Height -12 in bold gives 6+1+1
  // = 8.
  return std::abs(font.Height()) / 2 + 1 + (font.Style().Contains(fsBold) ? 1 : 0);
}

int THeadlessMetrics::LineHeight(const TFont& font) {
  return std::abs(font.Height()) + Leading;
}

// ---- the null backend -----------------------------------------------------------

TSize TNullBackend::TextExtent(const TFont& font, std::string_view text) {
  // A megabyte of text at the largest font is wider than an int counts.
  return {ClampCoordinate(std::int64_t{THeadlessMetrics::CharWidth(font)} *
                          static_cast<std::int64_t>(Utf8Length(text))),
          THeadlessMetrics::LineHeight(font)};
}

void TNullBackend::InvalidateRect(TWinControl&, const TRect&) {}
void TNullBackend::ShowForm(TForm&) {}
void TNullBackend::HideForm(TForm&) {}
int TNullBackend::ShowModal(TForm&) {
  return 2; /* mrCancel */
}
void TNullBackend::Popup(TPopupMenu&, int, int, TPopupTrigger) {}

TMessageAnswer TNullBackend::MessageBox(const TMessageBoxRequest& request) {
  // Nobody can see a box here; a console host still shows the text.
  std::cerr << (request.Caption.empty() ? std::string() : request.Caption + ": ") << request.Text
            << std::endl;
  // Callers carry on as if the default button had been pressed.
  return request.DefaultAnswer();
}

bool TNullBackend::ExecuteOpenDialog(TOpenDialog&) {
  return false;
}

void TNullBackend::SetClipboardText(const std::string& text) {
  // The null clipboard lives only in this object's memory.
  FClipboard = text;
}
std::string TNullBackend::ClipboardText() {
  return FClipboard;
}

// ---- the backend in use ---------------------------------------------------------

namespace {
TBackend*& BackendSlot() {
  static TBackend* backend = nullptr;
  return backend;
}

// Raised on every SetBackend call, even one that sets the same pointer again.
std::uint64_t gBackendGeneration = 0;

TNullBackend& DefaultBackend() {
  // Never destroyed: windows may still report to it while statics go away.
  static auto* backend = new TNullBackend;
  return *backend;
}
}  // namespace

TBackend& CurrentBackend() {
  TBackend* b = BackendSlot();
  return b != nullptr ? *b : DefaultBackend();
}

TBackend* SetBackend(TBackend* backend) {
  TBackend* previous = BackendSlot();
  // Ownership stays with the caller; setting null returns to the default null backend.
  BackendSlot() = backend;
  ++gBackendGeneration;
  return previous;
}

namespace detail {
std::uint64_t BackendGeneration() noexcept {
  return gBackendGeneration;
}
}  // namespace detail

}  // namespace vcl
