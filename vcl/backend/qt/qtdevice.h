#pragma once
// A canvas device that draws with a QPainter.

#include <QPainter>

#include "backend/backend.h"

namespace vcl::qt {

class TQtCanvasDevice : public TCanvasDevice {
 public:
  explicit TQtCanvasDevice(QPainter& painter) : FPainter(painter) {}

  void FillRect(const TRect& rect, TColor color) override;
  void DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                   std::optional<TColor> background) override;
  void DrawBitmap(TPoint at, const TBitmap& bitmap, std::optional<TColor> transparent) override;
  void Save() override { FPainter.save(); }
  void Restore() override { FPainter.restore(); }
  void Translate(int dx, int dy) override { FPainter.translate(dx, dy); }
  void IntersectClip(const TRect& rect) override;

 private:
  QPainter& FPainter;
};

}  // namespace vcl::qt
