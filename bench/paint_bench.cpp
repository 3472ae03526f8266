// Painting N link controls on a form rendered offscreen, against N QLabel
// widgets showing the same links as rich text, and against the floor: the
// same runs of glyphs drawn with plain QPainter calls from glyphs laid out
// beforehand; and the heap each link costs. BM_PaintRatio reports ours /
// floor and ours / QLabel from one loop, and how many pixels of our image
// differ from the floor's; BM_MemoryPerLink reports ours / QLabel.
//
//   QT_QPA_PLATFORM=offscreen paint_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qtconvert.h"
#include "qtdevice.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {

// The same image for every N: links beyond the grid's cells are drawn over
// earlier ones, so that the time measures painting links, not filling an
// image that grows with N.
constexpr int kColumns = 5;
constexpr int kRows = 25;
// Wide enough for the longest link, so that neither side clips its text.
constexpr int kCellWidth = 260;
constexpr int kCellHeight = 20;

// `site` keeps the texts of one benchmark apart from another's, so that no
// side finds another benchmark's texts already laid out.
std::string Address(int i, const std::string& site = "www.example.com") {
  return site + "/page/" + std::to_string(i);
}

QRect Cell(int i) {
  i %= kColumns * kRows;
  return {(i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth - 4,
          kCellHeight - 2};
}

QSize Area(int /*n*/) {
  return {kColumns * kCellWidth, kRows * kCellHeight};
}

vcl::qt::TQtApplication& App() {
  static vcl::qt::TQtApplication app;
  urllabel::InitializeModule();
  return app;
}

// N link controls streamed in the way the form reader does.
std::unique_ptr<vcl::TForm> MakeLinkForm(int n, const std::string& site = "www.example.com") {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  const QSize area = Area(n);
  form->SetBounds(0, 0, area.width(), area.height());
  for (int i = 0; i < n; ++i) {
    auto* link = new urllabel::TUrlLabel(form.get());
    link->BeginLoading();
    const QRect r = Cell(i);
    link->SetBounds(r.x(), r.y(), r.width(), r.height());
    link->setLinkType(urllabel::ltHttp);
    link->setCaption(Address(i, site));
    link->setParent(form.get());
    link->Loaded();
  }
  return form;
}

// The labels show their links in the font the link controls draw with (the
// framework's default font), not Qt's slightly larger default.
std::unique_ptr<QWidget> MakeQLabelPage(int n, const std::string& site = "www.example.com") {
  auto page = std::make_unique<QWidget>();
  page->resize(Area(n));
  page->setFont(vcl::qt::FontFor(vcl::TFont()));
  for (int i = 0; i < n; ++i) {
    auto* label = new QLabel(page.get());
    const QString url = QString::fromStdString("http://" + Address(i, site));
    label->setTextFormat(Qt::RichText);
    label->setText("<a href=\"" + url + "\">" + url + "</a>");
    label->setGeometry(Cell(i));
  }
  page->ensurePolished();
  return page;
}

// A program's page is shown before it is ever painted again: Qt lays out and
// polishes its labels then, not in the timed renders.
std::unique_ptr<QWidget> MakeShownQLabelPage(int n) {
  auto page = MakeQLabelPage(n);
  page->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  return page;
}

// The floor: what painting the links costs at least. The same background fill
// and the same runs of glyphs (prefix, then address) in the same underlined
// link font, drawn with plain QPainter calls from glyphs laid out once
// beforehand, each distinct text laid out once.
class TFloorPage {
 public:
  TFloorPage(int n, const vcl::TForm& form) : FBackground(vcl::qt::ColorFor(form.Color())) {
    vcl::TFont font;
    font.setStyle(font.Style() + vcl::TFontStyles{vcl::fsUnderline});
    font.setColor(urllabel::TUrlLabel::DefaultLinkColor);
    FFont = vcl::qt::FontFor(font);
    FColor = vcl::qt::ColorFor(font.Color());
    const QFontMetrics metrics(FFont);
    const QFontMetricsF metricsF(FFont);
    FAscent = metrics.ascent();
    const qreal underline = metricsF.underlinePos();
    FUnderlineY = std::ceil(underline) + 0.5;
    if (underline <= metricsF.descent())
      FUnderlineY = std::min(FUnderlineY, metricsF.descent() - 0.5);
    FLineWidth = metricsF.lineWidth();
    const QString prefix = "http://";
    const int prefixWidth = metrics.horizontalAdvance(prefix);
    for (int i = 0; i < n; ++i) {
      const QRect cell = Cell(i);
      const int x = cell.x() + 4;
      FRuns.push_back({Shape(prefix), QPoint(x, cell.y())});
      FRuns.push_back(
          {Shape(QString::fromStdString(Address(i))), QPoint(x + prefixWidth + 2, cell.y())});
    }
  }

  void Paint(QImage& image) const {
    QPainter painter(&image);
    painter.fillRect(image.rect(), FBackground);
    painter.setPen(FColor);
    for (const TRun& run : FRuns) {
      const int baseline = run.Cell.y() + FAscent;
      const QPointF origin(run.Cell.x(), baseline - run.Text->Ascent);
      for (const QGlyphRun& glyphs : run.Text->Glyphs) painter.drawGlyphRun(origin, glyphs);
      const qreal left = run.Cell.x();
      const qreal right = std::floor(left + run.Text->Advance);
      painter.fillRect(
          QRectF(left, baseline + FUnderlineY - FLineWidth / 2, right - left, FLineWidth), FColor);
    }
  }

 private:
  struct TText {
    QList<QGlyphRun> Glyphs;
    qreal Ascent = 0;
    qreal Advance = 0;
  };
  struct TRun {
    const TText* Text;
    QPoint Cell;
  };

  const TText* Shape(const QString& text) {
    auto [it, added] = FTexts.try_emplace(text);
    if (!added) return &it->second;
    QTextLayout layout(text, FFont);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    TText& shaped = it->second;
    shaped.Glyphs = layout.glyphRuns();
    // The underline is drawn as a rectangle, as our device draws it.
    for (QGlyphRun& run : shaped.Glyphs) run.setUnderline(false);
    shaped.Ascent = line.ascent();
    shaped.Advance = line.horizontalAdvance();
    return &shaped;
  }

  QColor FBackground;
  QFont FFont;
  QColor FColor;
  int FAscent = 0;
  qreal FUnderlineY = 0;
  qreal FLineWidth = 0;
  std::map<QString, TText> FTexts;
  std::vector<TRun> FRuns;
};

int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) n += la[x] != lb[x];
  }
  return n;
}

void PaintForm(vcl::TForm& form, QImage& image) {
  QPainter painter(&image);
  vcl::qt::TQtCanvasDevice device(painter);
  vcl::TCanvas canvas(device);
  form.PaintWindow(canvas);
}

// Pixels that differ from the background (taken from the bottom-right corner,
// which no link reaches).
int InkPixels(const QImage& image) {
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) n += line[x] != background;
  }
  return n;
}

// A side that drew no text would be timed drawing nothing.
bool DrewLinks(benchmark::State& state, const QImage& image, int n, const char* side) {
  if (InkPixels(image) >= n * 50) return true;
  state.SkipWithError((std::string(side) + " drew no link text").c_str());
  return false;
}

// The first paint sizes the links (AutoSize), which a window answers with a
// second paint; after that every paint is the steady one.
void SettleLinks(vcl::TForm& form, QImage& image) {
  PaintForm(form, image);
  PaintForm(form, image);
}

void BM_UrlLabelPaint(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto form = MakeLinkForm(n);
  QImage image(Area(n), QImage::Format_RGB32);
  SettleLinks(*form, image);
  if (!DrewLinks(state, image, std::min(n, kColumns * kRows), "TUrlLabel")) return;
  for (auto _ : state) {
    PaintForm(*form, image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_QLabelRichTextPaint(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto page = MakeShownQLabelPage(n);
  QImage image(Area(n), QImage::Format_RGB32);
  page->render(&image);
  if (!DrewLinks(state, image, std::min(n, kColumns * kRows), "QLabel")) return;
  for (auto _ : state) {
    page->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_FloorPaint(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto form = MakeLinkForm(n);
  const TFloorPage floorPage(n, *form);
  QImage image(Area(n), QImage::Format_RGB32);
  floorPage.Paint(image);
  for (auto _ : state) {
    floorPage.Paint(image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// CPU time of this thread: on a shared machine, wall time also counts
// whatever else runs.
std::chrono::nanoseconds ThreadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// All three in one loop, so that all see the same machine state. Each paints
// twice in a row: the first paint ("cold") follows the others', which have
// pushed its image and objects out of the processor caches; the second
// ("warm") is a window repainting itself. Ratios of the warm paints as
// counters, and the pixels in which our image differs from the floor's; and
// the ratios of the time each side spends beyond filling the background.
void BM_PaintRatio(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto form = MakeLinkForm(n);
  auto page = MakeShownQLabelPage(n);
  QImage ours(Area(n), QImage::Format_RGB32);
  QImage floor(Area(n), QImage::Format_RGB32);
  QImage theirs(Area(n), QImage::Format_RGB32);
  SettleLinks(*form, ours);
  const TFloorPage floorPage(n, *form);
  floorPage.Paint(floor);
  page->render(&theirs);
  if (!DrewLinks(state, ours, std::min(n, kColumns * kRows), "TUrlLabel") ||
      !DrewLinks(state, theirs, std::min(n, kColumns * kRows), "QLabel"))
    return;
  if (vcl::qt::FontFor(*form->Controls(0)->Font()) != page->font()) {
    state.SkipWithError("the links do not use the font the labels were given");
    return;
  }
  const int differing = DifferingPixels(ours, floor);
  // What every side pays whatever N is: filling the window's background,
  // timed on our image just after our warm paint, as warm as that paint found it.
  const QColor background = vcl::qt::ColorFor(form->Color());
  std::chrono::nanoseconds oursCold{}, oursWarm{}, floorCold{}, floorWarm{}, theirsCold{},
      theirsWarm{}, fill{};
  for (auto _ : state) {
    const auto t0 = ThreadCpuTime();
    PaintForm(*form, ours);
    const auto t1 = ThreadCpuTime();
    PaintForm(*form, ours);
    const auto t2 = ThreadCpuTime();
    {
      QPainter painter(&ours);
      painter.fillRect(ours.rect(), background);
    }
    const auto t2b = ThreadCpuTime();
    floorPage.Paint(floor);
    const auto t3 = ThreadCpuTime();
    floorPage.Paint(floor);
    const auto t4 = ThreadCpuTime();
    page->render(&theirs);
    const auto t5 = ThreadCpuTime();
    page->render(&theirs);
    const auto t6 = ThreadCpuTime();
    benchmark::DoNotOptimize(ours.constBits());
    benchmark::DoNotOptimize(floor.constBits());
    benchmark::DoNotOptimize(theirs.constBits());
    oursCold += t1 - t0;
    oursWarm += t2 - t1;
    floorCold += t3 - t2b;
    floorWarm += t4 - t3;
    theirsCold += t5 - t4;
    theirsWarm += t6 - t5;
    fill += t2b - t2;
  }
  const double iterations = static_cast<double>(state.iterations());
  auto us = [iterations](std::chrono::nanoseconds t) {
    return std::chrono::duration<double, std::micro>(t).count() / iterations;
  };
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  state.counters["TUrlLabel_us"] = us(oursWarm);
  state.counters["floor_us"] = us(floorWarm);
  state.counters["QLabel_us"] = us(theirsWarm);
  state.counters["ours_to_floor"] = ratio(us(oursWarm), us(floorWarm));
  state.counters["ours_to_QLabel"] = ratio(us(oursWarm), us(theirsWarm));
  state.counters["cold_ours_to_floor"] = ratio(us(oursCold), us(floorCold));
  state.counters["cold_ours_to_QLabel"] = ratio(us(oursCold), us(theirsCold));
  state.counters["pixels_differing"] = differing;
  // The same ratios of what painting the links adds to the background fill:
  // at small N the fill is most of every side's time.
  state.counters["fill_us"] = us(fill);
  state.counters["links_ours_to_floor"] = ratio(us(oursWarm) - us(fill), us(floorWarm) - us(fill));
  state.counters["links_ours_to_QLabel"] =
      ratio(us(oursWarm) - us(fill), us(theirsWarm) - us(fill));
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// Heap growth of building N links (and painting them once, so that lazily
// built layouts count) for each side; bytes per link as counters.
void BM_MemoryPerLink(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  {
    // Font, glyph and style caches filled once per process are not per link.
    QImage warm(Area(1), QImage::Format_RGB32);
    auto form = MakeLinkForm(1, "warm.example.com");
    SettleLinks(*form, warm);
    MakeQLabelPage(1, "warm.example.com")->render(&warm);
  }
  // Texts of their own: the widths and glyphs the links keep per text count.
  const std::string site = "memory" + std::to_string(n) + ".example.com";
  double urlBytes = 0, qlabelBytes = 0;
  for (auto _ : state) {
    QImage image(Area(n), QImage::Format_RGB32);
    const std::size_t before = HeapInUse();
    auto form = MakeLinkForm(n, site);
    SettleLinks(*form, image);
    const std::size_t afterLinks = HeapInUse();
    auto page = MakeQLabelPage(n, site);
    page->render(&image);
    const std::size_t afterLabels = HeapInUse();
    urlBytes = static_cast<double>(afterLinks - before) / n;
    qlabelBytes = static_cast<double>(afterLabels - afterLinks) / n;
  }
  state.counters["bytes_per_TUrlLabel"] = urlBytes;
  state.counters["bytes_per_QLabel"] = qlabelBytes;
  state.counters["ours_to_QLabel"] = qlabelBytes > 0 ? urlBytes / qlabelBytes : 0;
}

}  // namespace

// Memory first: the text cache is bounded, and one that overflows while a
// measurement runs would free other benchmarks' texts and hide its growth.
BENCHMARK(BM_MemoryPerLink)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrlLabelPaint)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPaint)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QLabelRichTextPaint)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintRatio)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
