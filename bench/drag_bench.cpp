// One step of dragging a link in the design host (the mouse moves, the link
// follows through the designer, the window repaints what changed) in a
// designed form of N links, against moving one QWidget among N rich-text
// QLabels and repainting: a step should cost no more than Qt's own, and
// should not grow with N.
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/drag_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <string>

#include "formdesigner.h"
#include "linkgrid.h"
#include "qtconvert.h"
#include "urllabel/module.h"
#include "urllabel/urllabel.h"
#include "vcl/designintf.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {

using namespace bench;

// Cells with room around each link, and a spare row to drag into.
const TLinkGrid kGrid{10, 176, 24, 16, 8, 1};
// One step of the drag: one grid step, so that every step moves.
constexpr int kStep = designhost::TFormDesigner::DefaultGridSize;

void BM_DragStepLink(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  vcl::TDesignEnvironment environment;
  designhost::TFormDesigner designer(environment);
  vcl::TForm& form = *designer.Form();
  const QSize area = kGrid.Area(n);
  form.setClientWidth(area.width());
  form.setClientHeight(area.height());
  TCountedLink* target = LoadLinks(form, kGrid, n);
  form.Show();
  Settle();
  // The press on the link and the first move start the drag.
  const vcl::TRect r = designer.BoundsInForm(*target);
  const int x = r.Left + 8;
  const int y = r.Top + 4;
  vcl::qt::SendMousePress(form, x, y);
  vcl::qt::SendMouseMove(form, x + kStep, y, Qt::LeftButton);
  Settle();
  if (!designer.Dragging()) state.SkipWithError("the press did not start a drag");
  // The widget the press went to has the mouse, as in a real drag: the
  // moves go straight to it, through Qt's event delivery.
  QWidget* surface = vcl::qt::FormWidget(form)->childAt(x, y);
  target->paints = 0;
  int step = 0;
  for (auto _ : state) {
    // Back and forth between two grid points: every step moves the link.
    ++step;
    const QPointF at(x + (step % 2 == 0 ? kStep : 0), y);
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QApplication::processEvents();
  }
  if (target->paints < static_cast<int>(state.iterations()))
    state.SkipWithError("the link was not repainted on every step");
  vcl::qt::SendMouseRelease(form, x, y);
  state.counters["links"] = n;
}

void BM_MoveOneQLabel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QWidget page;
  page.resize(kGrid.Area(n));
  page.setFont(vcl::qt::FontFor(vcl::TFont()));
  TCountedLabel* target = AddLinkLabels(page, kGrid, n);
  page.show();
  Settle();
  const QPoint at = target->pos();
  target->paints = 0;
  int step = 0;
  for (auto _ : state) {
    ++step;
    target->move(at.x() + (step % 2 == 0 ? 0 : kStep), at.y());
    QApplication::processEvents();
  }
  if (target->paints < static_cast<int>(state.iterations()))
    state.SkipWithError("the label was not repainted on every step");
  state.counters["links"] = n;
}

}  // namespace

BENCHMARK(BM_DragStepLink)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveOneQLabel)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
