// Repainting one link in a shown window of N links, against updating one
// QLabel among N in a shown window: the cost of a repaint should not grow
// with N, and should stay at or below Qt's own.
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/repaint_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>

#include "qtconvert.h"
#include "urllabel/module.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {

// A fixed number of columns, so the window grows in height only.
constexpr int kColumns = 10;
constexpr int kCellWidth = 180;
constexpr int kCellHeight = 18;

QRect Cell(int i) {
  return {(i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth - 4,
          kCellHeight - 2};
}

QSize Area(int n) {
  return {kColumns * kCellWidth, ((n + kColumns - 1) / kColumns) * kCellHeight};
}

std::string Address(int i) {
  return "www.example.net/" + std::to_string(i);
}

// Counts the paints of one link, so a run proves it repainted.
class TCountedLink : public urllabel::TUrlLabel {
 public:
  using TUrlLabel::TUrlLabel;
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    TUrlLabel::Paint();
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void BM_RepaintOneLink(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto form = std::make_unique<vcl::TForm>(nullptr);
  const QSize area = Area(n);
  form->SetBounds(0, 0, area.width(), area.height());
  TCountedLink* target = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* link =
        i == n / 2 ? target = new TCountedLink(form.get()) : new urllabel::TUrlLabel(form.get());
    link->BeginLoading();
    const QRect r = Cell(i);
    link->SetBounds(r.x(), r.y(), r.width(), r.height());
    link->setAutoSize(false);
    link->setCaption(Address(i));
    link->setParent(form.get());
    link->Loaded();
  }
  form->Show();
  Settle();
  target->paints = 0;
  for (auto _ : state) {
    target->Invalidate();
    QApplication::processEvents();
  }
  if (target->paints < static_cast<int>(state.iterations()))
    state.SkipWithError("the link was not repainted on every iteration");
  state.counters["links"] = n;
}

// A QLabel that counts its paints.
class TCountedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    QLabel::paintEvent(e);
  }
};

void BM_UpdateOneQLabel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QWidget page;
  page.resize(Area(n));
  page.setFont(vcl::qt::FontFor(vcl::TFont()));
  TCountedLabel* target = nullptr;
  for (int i = 0; i < n; ++i) {
    const QString url = QString::fromStdString("http://" + Address(i));
    QLabel* label = i == n / 2 ? target = new TCountedLabel(&page) : new QLabel(&page);
    label->setTextFormat(Qt::RichText);
    label->setText("<a href=\"" + url + "\">" + url + "</a>");
    label->setGeometry(Cell(i));
  }
  page.show();
  Settle();
  target->paints = 0;
  for (auto _ : state) {
    target->update();
    QApplication::processEvents();
  }
  if (target->paints < static_cast<int>(state.iterations()))
    state.SkipWithError("the label was not repainted on every iteration");
  state.counters["links"] = n;
}

}  // namespace

BENCHMARK(BM_RepaintOneLink)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateOneQLabel)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// The application lives in main: shown windows must go before Qt's own
// process-wide objects do.
int main(int argc, char** argv) {
  vcl::qt::TQtApplication app(argc, argv);
  urllabel::InitializeModule();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
