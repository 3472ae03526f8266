/*
 * TCanvas draws through a TCanvasDevice it holds by reference, with its own font and brush that
 * fills and text measures read. Fills and focus rectangles with no width or height, and empty
 * bitmaps, return before the device is called. TOriginGuard saves the device state, moves the
 * origin and narrows the clip on construction, and restores the saved state when it is destroyed.
 */
#include "vcl/backend.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"

namespace vcl {

TCanvas::TCanvas(TCanvasDevice& device)
    : FDevice(device), FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()) {}

TCanvas::~TCanvas() = default;

int TCanvas::TextWidth(const std::string& text) const {
  return FDevice.TextExtent(*FFont, text).Width;
}

// The height of a line does not depend on its text, and measuring an empty
// text costs a backend nothing.
int TCanvas::TextHeight(const std::string& /*text*/) const {
  return FDevice.TextExtent(*FFont, {}).Height;
}

void TCanvas::FillRect(const TRect& rect) {
  // A clear brush fills nothing, so the device is not asked to.
  if (FBrush->Style() == bsClear || rect.Width() <= 0 || rect.Height() <= 0) return;
  FDevice.FillRect(rect, FBrush->Color());
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  std::optional<TColor> transparent;
  // Only a bitmap marked transparent passes its colour; otherwise the device gets an empty
  // optional.
  if (bitmap.Transparent()) transparent = bitmap.TransparentColor();
  FDevice.DrawBitmap({x, y}, bitmap, transparent);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FDevice.DrawFocusRect(rect, clWindowText);
}

TCanvas::TOriginGuard::TOriginGuard(TCanvas& canvas, int dx, int dy, int clipWidth, int clipHeight)
    : FCanvas(canvas) {
  FCanvas.FDevice.Save();
  FCanvas.FDevice.Translate(dx, dy);
  FCanvas.FDevice.IntersectClip({0, 0, clipWidth, clipHeight});
}

TCanvas::TOriginGuard::~TOriginGuard() {
  FCanvas.FDevice.Restore();
}

}  // namespace vcl
