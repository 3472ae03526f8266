#include "qtglyphs.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace vcl::qt {

namespace {

// Qt rasterises letters larger than this from their outlines at every draw,
// which costs far more than copying a picture of the letter.
constexpr qreal kQtCachedSize = 64;
// Past this the letters' pictures would take more memory than outlines take
// time: a large letter's outline is mostly long spans, which are cheap.
constexpr qreal kLargestCached = 1024;
// What the pictures may take together.
constexpr std::size_t kCacheBytes = 64u * 1024 * 1024;
// A letter's picture is made for its place to 1/64 of a pixel each way, the
// precision of the rasteriser: it is then the very picture that filling the
// outline there makes.
constexpr int kSubpixelSteps = 64;

struct TGlyphKey {
  std::size_t Font;  // the font's place among the fonts seen
  quint32 Glyph;
  QRgb Color;
  int StepX;
  int StepY;
  bool operator==(const TGlyphKey&) const = default;
};

struct TGlyphKeyHash {
  std::size_t operator()(const TGlyphKey& k) const {
    std::size_t h = k.Font;
    h = h * 31 + k.Glyph;
    h = h * 31 + k.Color;
    return (h * 31 + static_cast<std::size_t>(k.StepX)) * 64 + static_cast<std::size_t>(k.StepY);
  }
};

struct TGlyphPicture {
  QImage Image;   // premultiplied, in the letter's colour
  QPoint Offset;  // of the picture's corner from the pen position
};

class TGlyphPictures {
 public:
  // Never destroyed at exit; emptied when the application goes, with the
  // fonts the pictures were made from.
  static TGlyphPictures& Instance() {
    static auto* cache = new TGlyphPictures;
    if (!cache->FCleanupRegistered && QCoreApplication::instance() != nullptr) {
      qAddPostRoutine(&TGlyphPictures::ApplicationGone);
      cache->FCleanupRegistered = true;
    }
    return *cache;
  }

  // The place of `font` among the fonts whose letters are kept; -1 when too
  // many fonts are kept already.
  std::ptrdiff_t FontId(const QRawFont& font) {
    for (std::size_t i = 0; i < FFonts.size(); ++i)
      if (FFonts[i] == font) return static_cast<std::ptrdiff_t>(i);
    if (FFonts.size() >= kMaxFonts) return -1;
    FFonts.push_back(font);
    return static_cast<std::ptrdiff_t>(FFonts.size() - 1);
  }

  const TGlyphPicture& Find(std::size_t fontId, quint32 glyph, const QColor& color, QPoint step) {
    const TGlyphKey key{fontId, glyph, color.rgba(), step.x(), step.y()};
    const QRawFont& font = FFonts[fontId];
    if (auto it = FIndex.find(key); it != FIndex.end()) {
      FOrder.splice(FOrder.begin(), FOrder, it->second);
      return it->second->second;
    }
    TGlyphPicture picture = Make(font, glyph, color, step);
    FBytes += static_cast<std::size_t>(picture.Image.sizeInBytes());
    FOrder.emplace_front(key, std::move(picture));
    FIndex.emplace(key, FOrder.begin());
    while (FBytes > kCacheBytes && FOrder.size() > 1) {
      FBytes -= static_cast<std::size_t>(FOrder.back().second.Image.sizeInBytes());
      FIndex.erase(FOrder.back().first);
      FOrder.pop_back();
    }
    return FOrder.front().second;
  }

 private:
  static TGlyphPicture Make(const QRawFont& font, quint32 glyph, const QColor& color, QPoint step) {
    QPainterPath path = font.pathForGlyph(glyph);
    path.translate(QPointF(step) / kSubpixelSteps);
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    TGlyphPicture picture;
    picture.Offset = box.topLeft();
    if (box.isEmpty()) return picture;
    picture.Image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    picture.Image.fill(Qt::transparent);
    QPainter p(&picture.Image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-box.topLeft());
    p.fillPath(path, color);
    return picture;
  }

  static void ApplicationGone() {
    TGlyphPictures& cache = Instance();
    cache.FIndex.clear();
    cache.FOrder.clear();
    cache.FFonts.clear();
    cache.FBytes = 0;
    cache.FCleanupRegistered = false;
  }

  bool FCleanupRegistered = false;
  static constexpr std::size_t kMaxFonts = 64;
  std::vector<QRawFont> FFonts;
  using TEntry = std::pair<TGlyphKey, TGlyphPicture>;
  std::list<TEntry> FOrder;  // most recently used first
  std::unordered_map<TGlyphKey, std::list<TEntry>::iterator, TGlyphKeyHash> FIndex;
  std::size_t FBytes = 0;
};

}  // namespace

QGlyphRun DrawGlyphPictures(QPainter& painter, QPointF origin, const QGlyphRun& run,
                            const QRect& visible, bool allVisible, const QColor& color,
                            const QRegion* pieces) {
  const QRawFont font = run.rawFont();
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  const qsizetype count = std::min(glyphs.size(), positions.size());
  const qreal size = font.pixelSize() * std::sqrt(std::abs(painter.transform().determinant()));
  const QTransform& transform = painter.transform();
  std::ptrdiff_t fontId = -1;
  if (size > kQtCachedSize && size <= kLargestCached && transform.type() <= QTransform::TxTranslate)
    fontId = TGlyphPictures::Instance().FontId(font);
  const bool own = fontId >= 0;
  // Most texts: letters Qt keeps itself, all of them in sight.
  if (!own && allVisible) return run;
  QList<quint32> restGlyphs;
  QList<QPointF> restPositions;
  for (qsizetype i = 0; i < count; ++i) {
    const QPointF at = origin + positions[i];
    if (!allVisible) {
      const QRectF box = font.boundingRect(glyphs[i]).translated(at);
      if (box.isEmpty() || !box.adjusted(-1, -1, 1, 1).intersects(visible)) continue;
    }
    if (!own) {
      restGlyphs.push_back(glyphs[i]);
      restPositions.push_back(positions[i]);
      continue;
    }
    const QPointF device = transform.map(at);
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    const QPoint step = ((device - whole) * kSubpixelSteps).toPoint();
    const TGlyphPicture& picture =
        TGlyphPictures::Instance().Find(static_cast<std::size_t>(fontId), glyphs[i], color, step);
    if (picture.Image.isNull()) continue;
    const QPoint corner =
        (whole - QPointF(transform.dx(), transform.dy())).toPoint() + picture.Offset;
    if (pieces == nullptr) {
      painter.drawImage(corner, picture.Image);
      continue;
    }
    const QRect placed(corner, picture.Image.size());
    for (const QRect& piece : *pieces) {
      const QRect part = placed & piece & visible;
      if (!part.isEmpty())
        painter.drawImage(part.topLeft(), picture.Image, part.translated(-corner));
    }
  }
  QGlyphRun rest = run;
  if (restGlyphs.size() != count) {
    rest.setGlyphIndexes(restGlyphs);
    rest.setPositions(restPositions);
  }
  return rest;
}

}  // namespace vcl::qt
