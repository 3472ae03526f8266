#include "backend/qt/qtdevice.h"

#include <QImage>

#include "backend/qt/qtbackend.h"
#include "backend/qt/qtfonts.h"

namespace vcl::qt {

void TQtCanvasDevice::FillRect(const TRect& rect, TColor color) {
  FPainter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ColorFor(color));
}

void TQtCanvasDevice::DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                                  std::optional<TColor> background) {
  const TResolvedFont& resolved = ResolveFont(font);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (background) {
    const int width = resolved.Metrics.horizontalAdvance(s);
    FPainter.fillRect(QRect(at.X, at.Y, width, resolved.Metrics.height()), ColorFor(*background));
  }
  FPainter.setFont(resolved.Font);
  FPainter.setPen(ColorFor(font.Color()));
  FPainter.drawText(at.X, at.Y + resolved.Metrics.ascent(), s);
}

void TQtCanvasDevice::DrawBitmap(TPoint at, const TBitmap& bitmap,
                                 std::optional<TColor> transparent) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
  const TColor skip = transparent ? ColorToRGB(*transparent) : clNone;
  const auto& pixels = bitmap.Pixels();
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor p =
          pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Width()) +
                 static_cast<std::size_t>(x)];
      line[x] = transparent && p == skip ? qRgba(0, 0, 0, 0)
                                         : qRgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
    }
  }
  FPainter.drawImage(at.X, at.Y, image);
}

void TQtCanvasDevice::IntersectClip(const TRect& rect) {
  const QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
  FPainter.setClipRect(r, FPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

}  // namespace vcl::qt
