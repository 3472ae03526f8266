#pragma once
// A canvas device that draws with a QPainter.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <optional>
#include <string_view>
#include <vector>

#include "vcl/backend.h"

namespace vcl::qt {

// Keeps the canvas's origin and clip itself instead of in the painter: a form
// saves and restores them around every control and every text, and a
// QPainter::save copies the whole painter state. The painter's clip changes
// only when something is drawn under a different one. The painter gets back
// its clip and pen when the device goes.
class TQtCanvasDevice : public TCanvasDevice {
 public:
  explicit TQtCanvasDevice(QPainter& painter);
  ~TQtCanvasDevice() override;
  TQtCanvasDevice(const TQtCanvasDevice&) = delete;
  TQtCanvasDevice& operator=(const TQtCanvasDevice&) = delete;

  void FillRect(const TRect& rect, TColor color) override;
  void DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                   std::optional<TColor> background) override;
  void DrawBitmap(TPoint at, const TBitmap& bitmap, std::optional<TColor> transparent) override;
  void Save() override { FStack.push_back(FState); }
  void Restore() override;
  void Translate(int dx, int dy) override { FState.Origin += QPoint(dx, dy); }
  void IntersectClip(const TRect& rect) override;

 private:
  struct TState {
    QPoint Origin;
    std::optional<QRect> Clip;  // in the painter's co-ordinates
  };
  // Gives the painter the current clip; false when it leaves nothing to draw.
  bool ApplyClip();
  void SetPenColor(TColor color);

  QPainter& FPainter;
  std::optional<QRegion> FOwnerClip;  // the painter's clip when it was handed over
  QPen FOwnerPen;
  TState FState;
  std::vector<TState> FStack;
  std::optional<QRect> FApplied;  // the clip the painter has, beyond the owner's
  std::optional<TColor> FPenColor;
};

// Advance of a one-line text in `font`. Texts measured or drawn lately are
// remembered with their layout, so painting the same texts again shapes nothing.
int TextWidth(const TFont& font, std::string_view text);

}  // namespace vcl::qt
