// Painting N link controls on a form rendered offscreen, against N QLabel
// widgets showing the same links as rich text; and the heap each link costs.
//
//   paint_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "backend/qt/qtbackend.h"
#include "backend/qt/qtdevice.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"

namespace {

constexpr int kColumns = 5;
constexpr int kCellWidth = 200;
constexpr int kCellHeight = 20;

std::string Address(int i) {
  return "www.example.com/page/" + std::to_string(i);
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
std::unique_ptr<vcl::TForm> MakeLinkForm(int n) {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  const QSize area = Area(n);
  form->SetBounds(0, 0, area.width(), area.height());
  for (int i = 0; i < n; ++i) {
    auto* link = new urllabel::TUrlLabel(form.get());
    link->BeginLoading();
    const QRect r = Cell(i);
    link->SetBounds(r.x(), r.y(), r.width(), r.height());
    link->setLinkType(urllabel::ltHttp);
    link->setCaption(Address(i));
    link->setParent(form.get());
    link->Loaded();
  }
  return form;
}

std::unique_ptr<QWidget> MakeQLabelPage(int n) {
  auto page = std::make_unique<QWidget>();
  page->resize(Area(n));
  for (int i = 0; i < n; ++i) {
    auto* label = new QLabel(page.get());
    const QString url = QString::fromStdString("http://" + Address(i));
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
  vcl::PaintWindow(form, canvas);
}

void BM_UrlLabelPaint(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  auto form = MakeLinkForm(n);
  QImage image(Area(n), QImage::Format_RGB32);
  PaintForm(*form, image);  // the first paint sizes the links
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
  for (auto _ : state) {
    page->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// Heap growth of building N links (and painting them once, so that lazily
// built layouts count) for each side; bytes per link as counters.
void BM_MemoryPerLink(benchmark::State& state) {
  App();
  const int n = static_cast<int>(state.range(0));
  double urlBytes = 0, qlabelBytes = 0;
  for (auto _ : state) {
    QImage image(Area(n), QImage::Format_RGB32);
    const std::size_t before = HeapInUse();
    auto form = MakeLinkForm(n);
    PaintForm(*form, image);
    const std::size_t afterLinks = HeapInUse();
    auto page = MakeQLabelPage(n);
    page->render(&image);
    const std::size_t afterLabels = HeapInUse();
    urlBytes = static_cast<double>(afterLinks - before) / n;
    qlabelBytes = static_cast<double>(afterLabels - afterLinks) / n;
  }
  state.counters["bytes_per_TUrlLabel"] = urlBytes;
  state.counters["bytes_per_QLabel"] = qlabelBytes;
  state.counters["QLabel_to_TUrlLabel"] = urlBytes > 0 ? qlabelBytes / urlBytes : 0;
}

}  // namespace

BENCHMARK(BM_UrlLabelPaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QLabelRichTextPaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryPerLink)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
