#include "qtdevice.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "qtconvert.h"
#include "qtfonts.h"
#include "qtglyphs.h"
#include "vcl/limits.h"
#include "vcl/private/paintedpicture.h"

namespace vcl::qt {

// A text in one font laid out: laying text out costs far more than drawing
// glyphs that are already laid out. The text cache and every control that
// keeps the text share one; drawing it reads nothing else. Every one is
// listed, so that their glyphs can go before the application's fonts do.
struct TShapedText : TPreparedText {
  static constexpr char kMaker = 0;

  TShapedText() : TPreparedText(&kMaker), Next(First) {
    if (First != nullptr) First->Prev = this;
    First = this;
  }
  ~TShapedText() override {
    if (Kept) --KeptTexts;
    if (Prev != nullptr)
      Prev->Next = Next;
    else
      First = Next;
    if (Next != nullptr) Next->Prev = Prev;
  }
  TShapedText(const TShapedText&) = delete;
  TShapedText& operator=(const TShapedText&) = delete;

  // Handed to a control to keep (see PrepareText).
  void MarkKept() {
    if (Kept) return;
    Kept = true;
    ++KeptTexts;
  }
  static std::size_t KeptCount() { return KeptTexts; }

  // The application went: drawn again, a text is shaped afresh.
  static void DropAll() {
    for (TShapedText* t = First; t != nullptr; t = t->Next) {
      t->Glyphs.clear();
      t->Shaped = false;
    }
  }

  int Width = -1;
  bool Shaped = false;
  QList<QGlyphRun> Glyphs;  // without their underline and strike-out
  // Of the laid-out line; a fallback font for some characters may raise it
  // above the font's own ascent.
  qreal Ascent = 0;
  qreal Advance = 0;
  // Underline and strike-out: their centres below the baseline, and thickness.
  qreal UnderlineY = 0;
  qreal StrikeOutY = 0;
  qreal LineWidth = 0;
  // The font's own ascent and line height, where the run's cell puts them.
  int FontAscent = 0;
  int FontHeight = 0;
  // Where the glyphs and lines leave ink, relative to the left end of the
  // baseline: the glyphs' boxes, whose edges the rasteriser rounds outwards
  // as it draws them, rounded outwards to whole pixels.
  QRect Ink;

 private:
  bool Kept = false;
  TShapedText* Prev = nullptr;
  TShapedText* Next;
  static inline TShapedText* First = nullptr;
  static inline std::size_t KeptTexts = 0;
};

namespace {

struct TTextKeyView {
  std::string_view Name;
  int Height;
  unsigned Style;
  std::string_view Text;
  bool operator==(const TTextKeyView&) const = default;
};

struct TTextKey {
  std::string Name;
  int Height;
  unsigned Style;
  std::string Text;
  operator TTextKeyView() const { return {Name, Height, Style, Text}; }
};

struct TTextKeyHash {
  using is_transparent = void;
  // The family name is left to the comparison: a program uses few families.
  std::size_t operator()(const TTextKeyView& k) const {
    return std::hash<std::string_view>{}(k.Text) ^
           (static_cast<std::size_t>(k.Height) * 0x9e3779b97f4a7c15ULL + k.Style);
  }
  std::size_t operator()(const TTextKey& k) const { return (*this)(TTextKeyView(k)); }
};

struct TTextKeyEqual {
  using is_transparent = void;
  bool operator()(const TTextKeyView& a, const TTextKeyView& b) const { return a == b; }
};

// The fonts that shaped texts draw with, one object each: a layout makes a
// new one for every text, and texts that share one keep one in memory, not
// one each, and read it from the processor's cache when they are drawn.
std::vector<QRawFont>& SharedRawFonts() {
  static auto* fonts = new std::vector<QRawFont>;
  return *fonts;
}

void ShareRawFont(QGlyphRun& run) {
  // A program draws with few fonts; past this many they are left unshared.
  constexpr std::size_t kMaxShared = 64;
  const QRawFont raw = run.rawFont();
  std::vector<QRawFont>& fonts = SharedRawFonts();
  for (const QRawFont& known : fonts)
    if (known == raw) {
      run.setRawFont(known);
      return;
    }
  if (fonts.size() < kMaxShared) fonts.push_back(raw);
}

// Two generations of texts: a full current one becomes the older one and the
// older one is dropped, and a text found in the older one moves back to the
// current one. A generation holds kGeneration texts, or twice as many as the
// texts handed to controls to keep that are still alive (in a control or in
// the cache), if that is more: a form whose controls keep more texts than
// that would otherwise drop, during its first paint, entries made moments
// earlier, and the memory freed amid the texts its controls keep scatters
// the texts made after it (painting them then waits on memory far more).
// While texts are expected (ExpectTexts), a generation holds at least that
// many. The cache never holds more than two generations; texts it drops that no
// control holds go, and with them the count.
class TTextCache {
 public:
  static constexpr std::size_t kGeneration = 4096;

  // See ExpectTexts.
  void Expect(std::size_t texts) { FExpected = texts; }

  static TTextCache& Instance() {
    // Never destroyed at exit: glyphs must go before the application's fonts
    // do, which the post routine takes care of.
    static auto* cache = new TTextCache;
    return *cache;
  }

  // Never null.
  const std::shared_ptr<TShapedText>& Find(const TFont& font, std::string_view text) {
    const TTextKeyView key{font.Name(), font.Height(), static_cast<unsigned>(font.Style().ToBits()),
                           text};
    // A text is often measured and then drawn, or drawn and then measured.
    if (FLast != nullptr && TTextKeyView(FLast->first) == key) return FLast->second;
    if (auto it = FCurrent.find(key); it != FCurrent.end()) return Remember(*it);
    if (!FCleanupRegistered && QCoreApplication::instance() != nullptr) {
      qAddPostRoutine(&TTextCache::ApplicationGone);
      FCleanupRegistered = true;
    }
    if (FCurrent.size() >= std::max({kGeneration, 2 * TShapedText::KeptCount(), FExpected})) {
      FOlder = std::move(FCurrent);
      FCurrent.clear();
    }
    if (auto it = FOlder.find(key); it != FOlder.end())
      return Remember(*FCurrent.insert(FOlder.extract(it)).position);
    return Remember(
        *FCurrent
             .try_emplace(TTextKey{std::string(key.Name), key.Height, key.Style, std::string(text)},
                          std::make_shared<TShapedText>())
             .first);
  }

 private:
  using TEntry = std::pair<const TTextKey, std::shared_ptr<TShapedText>>;

  // Entries keep their place in memory until their generation is dropped,
  // which happens only after FLast has been replaced by a newer entry.
  const std::shared_ptr<TShapedText>& Remember(TEntry& entry) {
    FLast = &entry;
    return entry.second;
  }

  static void ApplicationGone() {
    TTextCache& cache = Instance();
    cache.FLast = nullptr;
    cache.FCurrent.clear();
    cache.FOlder.clear();
    cache.FCleanupRegistered = false;
    TShapedText::DropAll();
    SharedRawFonts().clear();
  }

  using TMap =
      std::unordered_map<TTextKey, std::shared_ptr<TShapedText>, TTextKeyHash, TTextKeyEqual>;
  TMap FCurrent;
  TMap FOlder;
  TEntry* FLast = nullptr;
  bool FCleanupRegistered = false;
  std::size_t FExpected = 0;
};

void Shape(TShapedText& shaped, const TResolvedFont& resolved, std::string_view text) {
  const QFont& font = resolved.Font;
  QTextLayout layout(ToQString(text), font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  shaped.Glyphs = layout.glyphRuns();
  // Qt 6.4 draws the lines of a glyph run offset by the painter's translation
  // a second time; DrawTextRun draws them itself, where drawText would.
  for (QGlyphRun& run : shaped.Glyphs) {
    run.setUnderline(false);
    run.setStrikeOut(false);
    run.setOverline(false);
    ShareRawFont(run);
  }
  shaped.Ascent = line.ascent();
  shaped.Advance = line.horizontalAdvance();
  const QFontMetricsF metrics(font);
  // The underline sits below the text, though never below the descent.
  const qreal underline = metrics.underlinePos();
  shaped.UnderlineY = std::ceil(underline) + 0.5;
  if (underline <= metrics.descent())
    shaped.UnderlineY = std::min(shaped.UnderlineY, metrics.descent() - 0.5);
  shaped.StrikeOutY = -metrics.ascent() / 3;
  shaped.LineWidth = metrics.lineWidth();
  shaped.FontAscent = resolved.Metrics.ascent();
  shaped.FontHeight = resolved.Metrics.height();
  // The glyphs' own boxes, not their advance: a run ends in space that
  // leaves no ink, and an italic or a fallback glyph may reach past it.
  QRectF ink;
  for (const QGlyphRun& run : shaped.Glyphs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      const QRectF box = raw.boundingRect(glyphs[i]).translated(positions[i]);
      if (!box.isEmpty()) ink |= box;
    }
  }
  ink.translate(0, -shaped.Ascent);
  const qreal w = shaped.LineWidth;
  if (font.underline() && shaped.Advance > 0)
    ink |= QRectF(0, shaped.UnderlineY - w / 2, shaped.Advance, w);
  if (font.strikeOut() && shaped.Advance > 0)
    ink |= QRectF(0, shaped.StrikeOutY - w / 2, shaped.Advance, w);
  shaped.Ink = ink.isEmpty() ? QRect() : ink.toAlignedRect();
  shaped.Shaped = true;
}

// Texts longer than this are measured piece by piece: Qt counts widths in
// 26.6 fixed point, which overflows past 33 million pixels, and a width past
// the coordinate limit is not worth measuring to the end.
constexpr std::size_t kMeasuredPiece = 4096;

int Measure(const TResolvedFont& resolved, std::string_view text) {
  if (text.size() <= kMeasuredPiece) return resolved.Metrics.horizontalAdvance(ToQString(text));
  std::int64_t width = 0;
  std::size_t at = 0;
  while (at < text.size() && width <= MaxCoordinate) {
    std::size_t end = std::min(text.size(), at + kMeasuredPiece);
    // Pieces end on a character boundary.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    width += resolved.Metrics.horizontalAdvance(ToQString(text.substr(at, end - at)));
    at = end;
  }
  return ClampCoordinate(width);
}

}  // namespace

void ExpectTexts(std::size_t texts) {
  TTextCache::Instance().Expect(texts);
}

int TextWidth(const TFont& font, std::string_view text) {
  if (text.empty()) return 0;
  TShapedText& shaped = *TTextCache::Instance().Find(font, text);
  if (shaped.Width < 0) shaped.Width = Measure(ResolveFont(font), text);
  return shaped.Width;
}

namespace {

// The cached layout of `text` in `font`, measured and shaped.
const std::shared_ptr<TShapedText>& ShapedFor(const TFont& font, std::string_view text) {
  const std::shared_ptr<TShapedText>& shaped = TTextCache::Instance().Find(font, text);
  if (!shaped->Shaped || shaped->Width < 0) {
    const TResolvedFont& resolved = ResolveFont(font);
    if (shaped->Width < 0) shaped->Width = Measure(resolved, text);
    if (!shaped->Shaped) Shape(*shaped, resolved, text);
  }
  return shaped;
}

}  // namespace

std::shared_ptr<const TPreparedText> PrepareText(const TFont& font, std::string_view text) {
  if (text.empty()) return nullptr;
  const std::shared_ptr<TShapedText>& shaped = ShapedFor(font, text);
  shaped->MarkKept();
  return shaped;
}

TQtCanvasDevice::TQtCanvasDevice(QPainter& painter) : FPainter(painter), FOwnerPen(painter.pen()) {
  if (painter.hasClipping()) FOwnerClip = painter.clipRegion();
  // Asked for every text: a widget answers through its screen, which costs.
  if (painter.device() != nullptr)
    FDeviceSize = QSize(painter.device()->width(), painter.device()->height());
}

TQtCanvasDevice::~TQtCanvasDevice() {
  SetPainterClip(std::nullopt);
  FPainter.setPen(FOwnerPen);
}

void TQtCanvasDevice::Save() {
  if (FDepth < kInlineDepth)
    FInline[FDepth] = FState;
  else
    FDeeper.push_back(FState);
  ++FDepth;
}

void TQtCanvasDevice::Restore() {
  if (FDepth == 0) return;
  --FDepth;
  if (FDepth < kInlineDepth) {
    FState = FInline[FDepth];
  } else {
    FState = FDeeper.back();
    FDeeper.pop_back();
  }
}

void TQtCanvasDevice::IntersectClip(const TRect& rect) {
  const QRect r = QRect(rect.Left, rect.Top, rect.Width(), rect.Height()).translated(FState.Origin);
  FState.Clip = FState.Clip ? *FState.Clip & r : r;
}

void TQtCanvasDevice::IntersectClip(const std::vector<TRect>& pieces) {
  QRegion region;
  for (const TRect& p : pieces)
    region += QRect(p.Left, p.Top, p.Width(), p.Height()).translated(FState.Origin);
  if (FState.Pieces) region &= *FState.Pieces;
  FState.Clip = FState.Clip ? *FState.Clip & region.boundingRect() : region.boundingRect();
  FState.Pieces = std::make_shared<const QRegion>(std::move(region));
}

std::optional<QRect> TQtCanvasDevice::PainterVisibleRect() const {
  // A transformed painter draws elsewhere than its co-ordinates say.
  if (!FDeviceSize || FPainter.transform().type() > QTransform::TxTranslate) return std::nullopt;
  QRect r(QPoint(0, 0), *FDeviceSize);
  r.translate(-FPainter.transform().map(QPoint(0, 0)));
  if (FState.Clip) r &= *FState.Clip;
  if (FOwnerClip) r &= FOwnerClip->boundingRect();
  return r;
}

QRect TQtCanvasDevice::PainterVisibleOrAll() const {
  return PainterVisibleRect().value_or(
      QRect(QPoint(-MaxCoordinate, -MaxCoordinate), QPoint(MaxCoordinate, MaxCoordinate)));
}

std::optional<TRect> TQtCanvasDevice::VisibleBounds() const {
  std::optional<QRect> visible = PainterVisibleRect();
  if (!visible) return std::nullopt;
  QRect r = visible->translated(-FState.Origin);
  if (r.isEmpty()) return TRect{0, 0, 0, 0};
  return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool TQtCanvasDevice::ClipFor(const QRect& bounds) {
  if (!FState.Clip) {
    SetPainterClip(std::nullopt);
    return true;
  }
  if (FState.Clip->isEmpty()) return false;
  if (FState.Pieces) {
    if (!bounds.isEmpty() && !FState.Pieces->intersects(bounds & *FState.Clip)) return false;
    SetPainterClip(FState.Clip, FState.Pieces);
    return true;
  }
  if (bounds.isEmpty() || FState.Clip->contains(bounds))
    SetPainterClip(std::nullopt);
  else
    SetPainterClip(FState.Clip);
  return true;
}

void TQtCanvasDevice::SetPainterClip(const std::optional<QRect>& clip,
                                     const std::shared_ptr<const QRegion>& pieces) {
  if (clip == FApplied && pieces == FAppliedPieces) return;
  FApplied = clip;
  FAppliedPieces = pieces;
  if (FAppliedPieces && FApplied) {
    QRegion region = FAppliedPieces->intersected(*FApplied);
    if (FOwnerClip) region &= *FOwnerClip;
    FPainter.setClipRegion(region);
  } else if (!FApplied) {
    if (FOwnerClip)
      FPainter.setClipRegion(*FOwnerClip);
    else
      FPainter.setClipping(false);
  } else if (!FOwnerClip) {
    FPainter.setClipRect(*FApplied);
  } else if (FOwnerClip->rectCount() == 1) {
    FPainter.setClipRect(FOwnerClip->boundingRect() & *FApplied);
  } else {
    FPainter.setClipRegion(FOwnerClip->intersected(*FApplied));
  }
}

bool TQtCanvasDevice::BeginInk(std::vector<TRect>& boxes) {
  // A window nested in the control whose ink is recorded adds to its list.
  if (FInk != nullptr) return false;
  FInk = &boxes;
  FInkOrigin = FState.Origin;
  return true;
}

void TQtCanvasDevice::AddInk(const QRect& box) {
  QRect r = FState.Clip ? box & *FState.Clip : box;
  if (r.isEmpty()) return;
  r.translate(-FInkOrigin);
  FInk->push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
}

// Each letter's box: a run's box holds the space between its letters and
// words, and the room above small letters.
void TQtCanvasDevice::AddShapedInk(QPoint cell, int baseline, const TShapedText& shaped,
                                   const TFont& font, bool background) {
  if (background) {
    AddInk(QRect(cell.x(), cell.y(), shaped.Width, shaped.FontHeight));
    return;
  }
  const QPointF origin(cell.x(), baseline - shaped.Ascent);
  const QRect seen = PainterVisibleOrAll();
  for (const QGlyphRun& run : shaped.Glyphs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      const QRect box =
          raw.boundingRect(glyphs[i]).translated(origin + positions[i]).toAlignedRect();
      if (box.intersects(seen)) AddInk(box);
    }
  }
  const TFontStyles style = font.Style();
  const int w = static_cast<int>(std::ceil(shaped.LineWidth)) + 1;
  const int width = static_cast<int>(std::ceil(shaped.Advance));
  if (style.Contains(fsUnderline))
    AddInk(QRect(cell.x(), baseline + static_cast<int>(std::floor(shaped.UnderlineY)) - w, width,
                 2 * w));
  if (style.Contains(fsStrikeOut))
    AddInk(QRect(cell.x(), baseline + static_cast<int>(std::floor(shaped.StrikeOutY)) - w, width,
                 2 * w));
}

void TQtCanvasDevice::SetPenColor(TColor color) {
  if (FPenColor == color) return;
  FPenColor = color;
  FPainter.setPen(ColorFor(color));
}

// A rectangle is cut to the clip here: the painter needs no clip for it.
void TQtCanvasDevice::FillRect(const TRect& rect, TColor color) {
  QRect r = QRect(rect.Left, rect.Top, rect.Width(), rect.Height()).translated(FState.Origin);
  if (FState.Clip) r &= *FState.Clip;
  if (r.isEmpty()) return;
  if (FInk != nullptr) {
    AddInk(r);
    return;
  }
  SetPainterClip(std::nullopt);
  FillCutToPieces(r, ColorFor(color));
}

void TQtCanvasDevice::FillCutToPieces(const QRect& r, const QColor& color) {
  if (!FState.Pieces) {
    FPainter.fillRect(r, color);
    return;
  }
  for (const QRect& piece : *FState.Pieces)
    if (const QRect part = r & piece; !part.isEmpty()) FPainter.fillRect(part, color);
}

void TQtCanvasDevice::DrawTextRun(TPoint at, std::string_view text, const TFont& font,
                                  std::optional<TColor> background) {
  if (text.empty() || (FState.Clip && FState.Clip->isEmpty())) return;
  DrawShaped(at, *ShapedFor(font, text), font, background);
}

void TQtCanvasDevice::DrawPreparedRun(TPoint at, std::string_view text, const TFont& font,
                                      std::optional<TColor> background,
                                      const TPreparedText& prepared) {
  const auto* own = prepared.Maker() == &TShapedText::kMaker
                        ? static_cast<const TShapedText*>(&prepared)
                        : nullptr;
  // Glyphs dropped with an application that has gone are shaped again.
  if (own == nullptr || !own->Shaped) {
    DrawTextRun(at, text, font, background);
    return;
  }
  DrawShaped(at, *own, font, background);
}

void TQtCanvasDevice::DrawShaped(TPoint at, const TShapedText& shaped, const TFont& font,
                                 std::optional<TColor> background) {
  const QPoint cell = QPoint(at.X, at.Y) + FState.Origin;
  // The baseline lies where drawing the text in its font would put it.
  const int baseline = cell.y() + shaped.FontAscent;
  QRect bounds = shaped.Ink.translated(cell.x(), baseline);
  QRect cellRect;
  if (background) {
    cellRect = QRect(cell.x(), cell.y(), shaped.Width, shaped.FontHeight);
    bounds |= cellRect;
  }
  if (FInk != nullptr) {
    AddShapedInk(cell, baseline, shaped, font, background.has_value());
    return;
  }
  if (!ClipFor(bounds)) return;
  // Cut to pieces, the background and the letters' pictures are cut here;
  // Qt's own letters and the lines get the pieces as the painter's clip.
  const QRegion* pieces = FState.Pieces.get();
  if (pieces != nullptr) SetPainterClip(FState.Clip);
  if (background)
    FillCutToPieces(pieces != nullptr ? cellRect & *FState.Clip : cellRect, ColorFor(*background));
  SetPenColor(font.Color());
  const QPointF origin(cell.x(), baseline - shaped.Ascent);
  const QRect visible = PainterVisibleOrAll();
  const bool allVisible = visible.contains(shaped.Ink.translated(cell.x(), baseline));
  const TFontStyles style = font.Style();
  const bool lines = style.Contains(fsUnderline) || style.Contains(fsStrikeOut);
  bool clippedToPieces = false;
  for (const QGlyphRun& run : shaped.Glyphs) {
    const QGlyphRun rest = DrawGlyphPictures(FPainter, origin, run, visible, allVisible,
                                             ColorFor(font.Color()), pieces);
    if (rest.glyphIndexes().isEmpty()) continue;
    if (pieces != nullptr && !clippedToPieces) {
      SetPainterClip(FState.Clip, FState.Pieces);
      clippedToPieces = true;
    }
    FPainter.drawGlyphRun(origin, rest);
  }
  if (!lines) return;
  if (pieces != nullptr) SetPainterClip(FState.Clip, FState.Pieces);
  const qreal left = cell.x();
  const qreal right = std::floor(left + shaped.Advance);
  const qreal w = shaped.LineWidth;
  const QColor color = ColorFor(font.Color());
  if (style.Contains(fsUnderline))
    FPainter.fillRect(QRectF(left, baseline + shaped.UnderlineY - w / 2, right - left, w), color);
  if (style.Contains(fsStrikeOut))
    FPainter.fillRect(QRectF(left, baseline + shaped.StrikeOutY - w / 2, right - left, w), color);
}

namespace {

QImage Convert(const TBitmap& bitmap, std::optional<TColor> transparent) {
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
  return image;
}

// Marks the images this device keeps with the pictures it drew.
constexpr char kPictureMaker = 0;

// The picture as Qt draws it, converted once for each state of the picture
// and the colour left out, and kept with the picture.
std::shared_ptr<const QImage> ImageOf(const TBitmap& bitmap, std::optional<TColor> transparent) {
  struct TKept {
    QImage Image;
    std::optional<TColor> Transparent;
  };
  auto kept = detail::TPaintedPicture::Find<TKept>(bitmap, &kPictureMaker);
  if (kept == nullptr || kept->Transparent != transparent) {
    kept = std::make_shared<const TKept>(TKept{Convert(bitmap, transparent), transparent});
    detail::TPaintedPicture::Keep(bitmap, &kPictureMaker, kept);
  }
  return {kept, &kept->Image};
}

}  // namespace

void TQtCanvasDevice::DrawBitmap(TPoint at, const TBitmap& bitmap,
                                 std::optional<TColor> transparent) {
  const QPoint topLeft = QPoint(at.X, at.Y) + FState.Origin;
  if (FInk != nullptr) {
    AddInk(QRect(topLeft, QSize(bitmap.Width(), bitmap.Height())));
    return;
  }
  if (!ClipFor(QRect(topLeft, QSize(bitmap.Width(), bitmap.Height())))) return;
  FPainter.drawImage(topLeft, *ImageOf(bitmap, transparent));
}

TSize TQtCanvasDevice::TextExtent(const TFont& font, std::string_view text) {
  return {TextWidth(font, text), ResolveFont(font).Metrics.height()};
}

}  // namespace vcl::qt
