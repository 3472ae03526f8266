#pragma once
// A canvas device that draws with a QPainter.
// Private to the backend (not installed); exported for its own tests and
// benchmarks only.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vcl/backend.h"
#include "vcl/export.h"

namespace vcl::qt {

struct TShapedText;

// Keeps the canvas's origin and clip itself instead of in the painter: a form
// saves and restores them around every control and every text, and a
// QPainter::save copies the whole painter state. The painter's clip changes
// only when something is drawn under a different one. The painter gets back
// its clip and pen when the device goes.
class VCL_EXPORT TQtCanvasDevice : public TCanvasDevice {
 public:
  explicit TQtCanvasDevice(QPainter& painter);
  ~TQtCanvasDevice() override;
  TQtCanvasDevice(const TQtCanvasDevice&) = delete;
  TQtCanvasDevice& operator=(const TQtCanvasDevice&) = delete;

  TSize TextExtent(const TFont& font, std::string_view text) override;
  void FillRect(const TRect& rect, TColor color) override;
  void DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                   std::optional<TColor> background) override;
  void DrawPreparedRun(TPoint at, std::string_view text, const TFont& font,
                       std::optional<TColor> background, const TPreparedText& prepared) override;
  void DrawBitmap(TPoint at, const TBitmap& bitmap, std::optional<TColor> transparent) override;
  void Save() override;
  void Restore() override;
  void Translate(int dx, int dy) override { FState.Origin += QPoint(dx, dy); }
  void IntersectClip(const TRect& rect) override;
  void IntersectClip(const std::vector<TRect>& pieces) override;
  std::optional<TRect> VisibleBounds() const override;
  bool BeginInk(std::vector<TRect>& boxes) override;
  void EndInk() override { FInk = nullptr; }

 private:
  struct TState {
    QPoint Origin;
    std::optional<QRect> Clip;  // in the painter's co-ordinates
    // Pieces the clip is cut to, within it; shared by the saved states.
    std::shared_ptr<const QRegion> Pieces;
  };
  // Gives the painter the clip that drawing inside `bounds` (painter
  // co-ordinates) needs: nothing beyond the owner's when `bounds` lie inside
  // the current clip, the current clip otherwise. Changing the painter's
  // clip costs more than most drawing, so only what would cross it gets one.
  // False when the current clip leaves nothing to draw.
  bool ClipFor(const QRect& bounds);
  // What can be seen of the painter's device through the clip, in the
  // painter's co-ordinates; nothing when the painter is transformed.
  std::optional<QRect> PainterVisibleRect() const;
  // The same, or everything within the coordinate limit.
  QRect PainterVisibleOrAll() const;
  // Fills `r` (painter co-ordinates, within the clip), only within the
  // pieces the clip is cut to, if any.
  void FillCutToPieces(const QRect& r, const QColor& color);
  void SetPainterClip(const std::optional<QRect>& clip,
                      const std::shared_ptr<const QRegion>& pieces = nullptr);
  void SetPenColor(TColor color);
  // While ink is recorded: adds `box` (painter co-ordinates) cut to the clip.
  void AddInk(const QRect& box);
  void AddShapedInk(QPoint cell, int baseline, const TShapedText& shaped, const TFont& font,
                    bool background);
  void DrawShaped(TPoint at, const TShapedText& shaped, const TFont& font,
                  std::optional<TColor> background);

  QPainter& FPainter;
  std::optional<QRegion> FOwnerClip;  // the painter's clip when it was handed over
  std::optional<QSize> FDeviceSize;   // of the painter's device, if it has one
  QPen FOwnerPen;
  TState FState;
  // Saved states: the first few in the device itself (a form nests a control
  // and its texts), deeper ones beyond; a paint then allocates none.
  static constexpr std::size_t kInlineDepth = 8;
  std::array<TState, kInlineDepth> FInline;
  std::vector<TState> FDeeper;
  std::size_t FDepth = 0;
  std::optional<QRect> FApplied;  // the clip the painter has, beyond the owner's
  std::shared_ptr<const QRegion> FAppliedPieces;
  std::optional<TColor> FPenColor;
  std::vector<TRect>* FInk = nullptr;  // see BeginInk
  QPoint FInkOrigin;
};

// A text shaped in one font for drawing again by any Qt canvas device.
VCL_EXPORT std::shared_ptr<const TPreparedText> PrepareText(const TFont& font,
                                                            std::string_view text);

// Advance of a one-line text in `font`. Texts measured or drawn lately are
// remembered with their layout, so painting the same texts again shapes nothing.
VCL_EXPORT int TextWidth(const TFont& font, std::string_view text);

// Texts measured before any is drawn, as when every control of a form takes
// its size before the form is painted, are remembered until they are drawn
// while no more than `texts` are measured in between; 0 leaves the cache to
// size itself by the texts that controls keep.
VCL_EXPORT void ExpectTexts(std::size_t texts);

}  // namespace vcl::qt
