// The QPainter canvas device: text drawn from remembered glyphs must look
// exactly like QPainter::drawText, lines included, under the origin and clip
// the canvas sets; remembered widths must stay right however many texts pass.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pixels.h"
#include "qtconvert.h"
#include "qtdevice.h"
#include "qtfonts.h"
#include "vcl/backend.h"
#include "vcl/graphics.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

using namespace vcl;
using namespace vcl::qt;

namespace {

constexpr QSize kImage(320, 60);
constexpr QPoint kOrigin(7, 5);
const QRect kClip(0, 0, 150, 30);  // in the co-ordinates after kOrigin

QImage Blank() {
  QImage image(kImage, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The same text drawn straight by Qt, twice like the device below.
QImage DrawnByQt(const TFont& font, const std::string& text, TPoint at) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.translate(kOrigin);
  painter.setClipRect(kClip);
  const TResolvedFont& resolved = ResolveFont(font);
  painter.setFont(resolved.Font);
  painter.setPen(ColorFor(font.Color()));
  for (int i = 0; i < 2; ++i)
    painter.drawText(at.X, at.Y + resolved.Metrics.ascent(), QString::fromStdString(text));
  return image;
}

// `prepared`: drawn from a text prepared by the backend, as a control that
// keeps its texts draws them.
QImage DrawnByDevice(const TFont& font, const std::string& text, TPoint at, bool prepared = false) {
  QImage image = Blank();
  QPainter painter(&image);
  TQtCanvasDevice device(painter);
  device.Save();
  device.Translate(kOrigin.x(), kOrigin.y());
  device.IntersectClip({kClip.left(), kClip.top(), kClip.right() + 1, kClip.bottom() + 1});
  const std::shared_ptr<const TPreparedText> handle = prepared ? PrepareText(font, text) : nullptr;
  // Twice: the second time from what the first one left behind.
  for (int i = 0; i < 2; ++i) {
    if (handle)
      device.DrawPreparedRun(at, text, font, std::nullopt, *handle);
    else
      device.DrawTextRun(at, text, font, std::nullopt);
  }
  device.Restore();
  return image;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(QtCanvasDevice, TextRunsMatchDrawTextPixelForPixel) {
  const TFontStyles styles[] = {{},
                                {fsUnderline},
                                {fsStrikeOut},
                                {fsBold, fsUnderline},
                                {fsItalic, fsUnderline, fsStrikeOut},
                                {fsBold, fsItalic}};
  const struct {
    std::string text;
    TPoint at;
  } runs[] = {
      {"www.example.org/start", {2, 1}},
      {"http://", {0, 0}},
      {"Ärger & <b>tags</b> stay text ", {3, 4}},
      // Runs past the clip on the right and at the bottom.
      {"a run far wider than the clip it is drawn in", {100, 20}},
  };
  for (const int height : {-11, -16, -23}) {
    for (const TFontStyles style : styles) {
      TFont font;
      font.setName("DejaVu Sans");
      font.setHeight(height);
      font.setStyle(style);
      font.setColor(clNavy);
      for (const auto& run : runs) {
        SCOPED_TRACE(run.text + " height " + std::to_string(height) + " style " +
                     std::to_string(style.ToBits()));
        EXPECT_EQ(DifferentPixels(DrawnByDevice(font, run.text, run.at),
                                  DrawnByQt(font, run.text, run.at)),
                  0);
      }
    }
  }
}

// The device leaves the painter unclipped for a run whose glyphs lie inside
// the clip. Runs that overhang their advance (italic, 'j', 'f') and runs moved
// pixel by pixel across each edge of the clip must still look exactly as
// clipped drawing draws them.
TEST(QtCanvasDevice, RunsAtTheEdgesOfTheClipMatchClippedDrawing) {
  const std::string text = "jfWy_|";
  for (const TFontStyles style : {TFontStyles{}, TFontStyles{fsItalic, fsUnderline},
                                  TFontStyles{fsBold, fsItalic, fsStrikeOut}}) {
    TFont font;
    font.setName("DejaVu Sans");
    font.setHeight(-16);
    font.setStyle(style);
    const TResolvedFont& resolved = ResolveFont(font);
    const int width = resolved.Metrics.horizontalAdvance(QString::fromStdString(text));
    const int height = resolved.Metrics.height();
    for (int d = -4; d <= 4; ++d) {
      const TPoint places[] = {
          {d, 5}, {kClip.width() - width + d, 5}, {40, d}, {40, kClip.height() - height + d}};
      for (const TPoint at : places) {
        SCOPED_TRACE("style " + std::to_string(style.ToBits()) + " at " + std::to_string(at.X) +
                     "," + std::to_string(at.Y));
        const QImage clipped = DrawnByQt(font, text, at);
        EXPECT_EQ(DifferentPixels(DrawnByDevice(font, text, at), clipped), 0);
        EXPECT_EQ(DifferentPixels(DrawnByDevice(font, text, at, true), clipped), 0);
      }
    }
  }
}

TEST(QtCanvasDevice, ClipFollowsSaveAndRestoreAndThePainterGetsItsOwnBack) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setClipRect(QRect(0, 0, 200, 60));
  painter.setPen(Qt::green);
  {
    TQtCanvasDevice device(painter);
    device.Save();
    device.Translate(10, 10);
    device.IntersectClip({0, 0, 20, 20});
    device.FillRect({-10, -10, 300, 300}, clRed);  // only the clip: (10,10)-(30,30)
    device.Save();
    device.IntersectClip({40, 0, 60, 20});  // outside the clip: nothing at all
    device.FillRect({0, 0, 300, 300}, clBlue);
    device.Restore();
    device.Restore();
    device.FillRect({250, 0, 260, 10}, clBlue);  // beyond the painter's own clip
    device.FillRect({150, 0, 160, 10}, clBlue);
  }
  EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 200, 60));
  EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
  painter.end();
  const QRgb red = ColorFor(clRed).rgb(), blue = ColorFor(clBlue).rgb();
  EXPECT_EQ(image.pixel(10, 10), red);
  EXPECT_EQ(image.pixel(29, 29), red);
  EXPECT_NE(image.pixel(30, 30), red);
  EXPECT_NE(image.pixel(9, 9), red);
  EXPECT_NE(image.pixel(55, 15), blue);
  EXPECT_NE(image.pixel(255, 5), blue);
  EXPECT_EQ(image.pixel(155, 5), blue);
}

// Saved states nest deeper than a form usually does: each level moves the
// origin one pixel and restores take it back level by level, so a pixel
// filled after each restore shows the origin of that level.
TEST(QtCanvasDevice, SavedStatesNestDeeply) {
  constexpr int kDepth = 20;
  QImage image = Blank();
  QPainter painter(&image);
  {
    TQtCanvasDevice device(painter);
    for (int i = 0; i < kDepth; ++i) {
      device.Save();
      device.Translate(1, 0);
      device.IntersectClip({0, 0, 200 - i, 20});
    }
    for (int i = kDepth; i > 0; --i) {
      device.FillRect({0, 0, 1, 1}, clRed);  // at x = i, the origin of level i
      device.Restore();
    }
    device.Restore();                       // one more than saved: nothing to restore
    device.FillRect({0, 2, 1, 3}, clBlue);  // back at the start
  }
  painter.end();
  const QRgb red = ColorFor(clRed).rgb(), blue = ColorFor(clBlue).rgb();
  for (int x = 1; x <= kDepth; ++x) EXPECT_EQ(image.pixel(x, 0), red) << x;
  EXPECT_NE(image.pixel(0, 0), red);
  EXPECT_NE(image.pixel(kDepth + 1, 0), red);
  EXPECT_EQ(image.pixel(0, 2), blue);
}

TEST(QtCanvasDevice, WidthsStayRightAfterManyTexts) {
  TFont font;
  font.setName("DejaVu Sans");
  font.setHeight(-13);
  TFont bold;
  bold.Assign(&font);
  bold.setStyle({fsBold});
  const QFontMetrics plainMetrics(ResolveFont(font).Font);
  const QFontMetrics boldMetrics(ResolveFont(bold).Font);
  auto expect = [&](const std::string& text) {
    const QString s = QString::fromStdString(text);
    EXPECT_EQ(TextWidth(font, text), plainMetrics.horizontalAdvance(s)) << text;
    EXPECT_EQ(TextWidth(bold, text), boldMetrics.horizontalAdvance(s)) << text;
  };
  EXPECT_EQ(TextWidth(font, ""), 0);
  expect("first text");
  // Enough texts to push the first one out of what is remembered.
  for (int i = 0; i < 10000; ++i) expect("text number " + std::to_string(i));
  expect("first text");
  EXPECT_EQ(CurrentBackend().TextExtent(font, "first text").Width, TextWidth(font, "first text"));
}

// Controls keep their prepared texts while many more are made, as a form of
// thousands of links does on its first paint: each still draws as Qt would,
// and a text prepared again is the one already kept.
TEST(QtCanvasDevice, KeptTextsStayRightWhileManyMoreAreMade) {
  TFont font;
  font.setName("DejaVu Sans");
  font.setHeight(-13);
  std::vector<std::shared_ptr<const TPreparedText>> kept;
  for (int i = 0; i < 12000; ++i) kept.push_back(PrepareText(font, "link " + std::to_string(i)));
  for (const int i : {0, 5000, 11999}) {
    const std::string text = "link " + std::to_string(i);
    EXPECT_EQ(PrepareText(font, text), kept[static_cast<std::size_t>(i)]) << text;
    EXPECT_EQ(
        DifferentPixels(DrawnByDevice(font, text, {3, 2}, true), DrawnByQt(font, text, {3, 2})), 0)
        << text;
  }
}

// Letters too large for Qt's own glyph cache are drawn from pictures the
// device keeps, and letters outside what can be seen are not drawn: the text
// must still look as Qt draws it, whatever the letter's place to a fraction
// of a pixel (the advances put letters between pixels).
TEST(QtCanvasDevice, LargeLettersLookAsQtDrawsThem) {
  const QSize size(900, 700);
  const std::string text = "Ag&j W";
  for (const int height : {-90, -300, -1100}) {
    for (const TFontStyles style : {TFontStyles{}, TFontStyles{fsItalic, fsUnderline}}) {
      TFont font;
      font.setName("DejaVu Sans");
      font.setHeight(height);
      font.setStyle(style);
      font.setColor(clNavy);
      for (const TPoint at : {TPoint{3, 2}, TPoint{-150, 40}, TPoint{500, 300}}) {
        SCOPED_TRACE("height " + std::to_string(height) + " style " +
                     std::to_string(style.ToBits()) + " at " + std::to_string(at.X));
        QImage byQt(size, QImage::Format_RGB32);
        byQt.fill(Qt::white);
        {
          QPainter painter(&byQt);
          const TResolvedFont& resolved = ResolveFont(font);
          painter.setFont(resolved.Font);
          painter.setPen(ColorFor(font.Color()));
          painter.drawText(at.X, at.Y + resolved.Metrics.ascent(), QString::fromStdString(text));
        }
        QImage byDevice(size, QImage::Format_RGB32);
        byDevice.fill(Qt::white);
        {
          QPainter painter(&byDevice);
          TQtCanvasDevice device(painter);
          device.DrawTextRun(at, text, font, std::nullopt);
        }
        int worst = 0;
        for (int y = 0; y < size.height(); ++y)
          for (int x = 0; x < size.width(); ++x) {
            const QRgb a = byQt.pixel(x, y), b = byDevice.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
          }
        // Rounding of a blended edge, no more.
        EXPECT_LE(worst, 2);
        EXPECT_LT(testing_support::CountNear(byDevice, byDevice.rect(), Qt::white),
                  size.width() * size.height());
      }
    }
  }
}

// While ink is recorded nothing is drawn, and a text leaves one box for each
// letter (none for spaces), relative to the origin when recording began.
TEST(QtCanvasDevice, InkIsRecordedLetterByLetterWithoutDrawing) {
  QImage image = Blank();
  {
    QPainter painter(&image);
    TQtCanvasDevice device(painter);
    device.Translate(10, 5);
    device.IntersectClip({0, 0, 300, 50});
    std::vector<TRect> boxes, nested;
    ASSERT_TRUE(device.BeginInk(boxes));
    EXPECT_FALSE(device.BeginInk(nested));
    device.Save();
    device.Translate(5, 0);
    TFont font;
    font.setName("DejaVu Sans");
    font.setHeight(-30);
    device.DrawTextRun({0, 0}, "I      I", font, std::nullopt);
    device.FillRect({-100, 0, 10, 10}, clRed);
    device.Restore();
    device.EndInk();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_GE(boxes[0].Left, 5);
    EXPECT_GT(boxes[1].Left - boxes[0].Right, 30);
    EXPECT_EQ(boxes[2], (TRect{0, 0, 15, 10}));  // cut to the clip
    EXPECT_TRUE(nested.empty());
    // Drawing again after the recording.
    device.FillRect({0, 0, 2, 2}, clRed);
  }
  EXPECT_EQ(testing_support::CountNear(image, image.rect(), Qt::white, 0),
            image.width() * image.height() - 4);
}

// A clip cut to pieces: fills and letters reach only into the pieces, and a
// restore gives back the whole clip.
TEST(QtCanvasDevice, ClipCutToPiecesLetsDrawingOnlyIntoThem) {
  QImage image = Blank();
  {
    QPainter painter(&image);
    TQtCanvasDevice device(painter);
    device.Translate(10, 0);
    device.Save();
    device.IntersectClip(std::vector<TRect>{{0, 0, 10, 20}, {20, 0, 30, 20}, {0, 40, 300, 60}});
    device.FillRect({0, 0, 40, 20}, clRed);
    TFont font;
    font.setName("DejaVu Sans");
    font.setHeight(-16);
    device.DrawTextRun({0, 22}, "MMMMMMMMMMMM", font, std::nullopt);  // between the pieces
    device.Restore();
    device.FillRect({0, 20, 2, 22}, clBlue);
  }
  const QRgb red = ColorFor(clRed).rgb(), blue = ColorFor(clBlue).rgb();
  EXPECT_EQ(image.pixel(15, 10), red);
  EXPECT_EQ(image.pixel(35, 10), red);
  EXPECT_EQ(image.pixel(25, 10), Blank().pixel(0, 0));
  EXPECT_EQ(image.pixel(45, 10), Blank().pixel(0, 0));
  EXPECT_EQ(image.pixel(11, 21), blue);
  EXPECT_EQ(testing_support::CountNear(image, QRect(0, 20, 320, 20), Qt::white, 0), 320 * 20 - 4);
}

}  // namespace
