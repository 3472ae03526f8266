// Painting N link controls on a form rendered offscreen, against N QLabel
// widgets showing the same links as rich text; and the heap each link costs.
// BM_PaintRatio and BM_MemoryPerLink report ours / QLabel directly.
//
//   paint_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "qtconvert.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "qtdevice.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"

namespace {

constexpr int kColumns = 5;
// Wide enough for the longest link, so that neither side clips its text.
constexpr int kCellWidth = 260;
constexpr int kCellHeight = 20;

// `site` keeps the texts of one benchmark apart from another's, so that no
// side finds another benchmark's texts already laid out.
std::string Address(int i, const std::string& site = "www.example.com") {
  return site + "/page/" + std::to_string(i);
}

QRect Cell(int i) {
  return {(i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth - 4,
          kCellHeight - 2};
}

QSize Area(int n) {
  return {kColumns * kCellWidth, ((n + kColumns - 1) / kColumns) * kCellHeight};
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
  if (!DrewLinks(state, image, n, "TUrlLabel")) return;
  for (auto _ : state) {
    PaintForm(*form, image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_QLabelRichTextPaint(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto page = MakeQLabelPage(n);
  QImage image(Area(n), QImage::Format_RGB32);
  page->render(&image);
  if (!DrewLinks(state, image, n, "QLabel")) return;
  for (auto _ : state) {
    page->render(&image);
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

// Both sides in one loop, so that both see the same machine state. Each side
// paints twice in a row: the first paint ("cold") follows the other side's,
// which has pushed this side's image and objects out of the processor caches;
// the second ("warm") is a window repainting itself, as the separate
// benchmarks above measure it. Ours / QLabel for both as counters.
void BM_PaintRatio(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto form = MakeLinkForm(n);
  auto page = MakeQLabelPage(n);
  QImage ours(Area(n), QImage::Format_RGB32);
  QImage theirs(Area(n), QImage::Format_RGB32);
  SettleLinks(*form, ours);
  page->render(&theirs);
  if (!DrewLinks(state, ours, n, "TUrlLabel") || !DrewLinks(state, theirs, n, "QLabel")) return;
  if (vcl::qt::FontFor(*form->Controls(0)->Font()) != page->font()) {
    state.SkipWithError("the links do not use the font the labels were given");
    return;
  }
  std::chrono::nanoseconds oursCold{}, oursWarm{}, theirsCold{}, theirsWarm{};
  for (auto _ : state) {
    const auto t0 = ThreadCpuTime();
    PaintForm(*form, ours);
    const auto t1 = ThreadCpuTime();
    PaintForm(*form, ours);
    const auto t2 = ThreadCpuTime();
    page->render(&theirs);
    const auto t3 = ThreadCpuTime();
    page->render(&theirs);
    const auto t4 = ThreadCpuTime();
    benchmark::DoNotOptimize(ours.constBits());
    benchmark::DoNotOptimize(theirs.constBits());
    oursCold += t1 - t0;
    oursWarm += t2 - t1;
    theirsCold += t3 - t2;
    theirsWarm += t4 - t3;
  }
  const double iterations = static_cast<double>(state.iterations());
  auto us = [iterations](std::chrono::nanoseconds t) {
    return std::chrono::duration<double, std::micro>(t).count() / iterations;
  };
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  state.counters["TUrlLabel_us"] = us(oursWarm);
  state.counters["QLabel_us"] = us(theirsWarm);
  state.counters["ours_to_QLabel"] = ratio(us(oursWarm), us(theirsWarm));
  state.counters["cold_TUrlLabel_us"] = us(oursCold);
  state.counters["cold_QLabel_us"] = us(theirsCold);
  state.counters["cold_ours_to_QLabel"] = ratio(us(oursCold), us(theirsCold));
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
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrlLabelPaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QLabelRichTextPaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintRatio)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
