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

#include "linkgrid.h"
#include "qtconvert.h"
#include "urllabel/module.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {

using namespace bench;

// Cells just larger than a link.
const TLinkGrid kGrid{};

void BM_RepaintOneLink(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto form = std::make_unique<vcl::TForm>(nullptr);
  const QSize area = kGrid.Area(n);
  form->SetBounds(0, 0, area.width(), area.height());
  TCountedLink* target = LoadLinks(*form, kGrid, n);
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

void BM_UpdateOneQLabel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QWidget page;
  page.resize(kGrid.Area(n));
  page.setFont(vcl::qt::FontFor(vcl::TFont()));
  TCountedLabel* target = AddLinkLabels(page, kGrid, n);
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
