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
#include "qtconvert.h"
#include "urllabel/module.h"
#include "urllabel/urllabel.h"
#include "vcl/designintf.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {

// A fixed number of columns, so the window grows in height only.
constexpr int kColumns = 10;
constexpr int kCellWidth = 176;
constexpr int kCellHeight = 24;
// One step of the drag: one grid step, so that every step moves.
constexpr int kStep = designhost::TFormDesigner::DefaultGridSize;

QRect Cell(int i) {
  return {(i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth - 16,
          kCellHeight - 8};
}

QSize Area(int n) {
  return {kColumns * kCellWidth, ((n + kColumns - 1) / kColumns) * kCellHeight + kCellHeight};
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

void BM_DragStepLink(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  vcl::TDesignEnvironment environment;
  designhost::TFormDesigner designer(environment);
  vcl::TForm& form = *designer.Form();
  const QSize area = Area(n);
  form.setClientWidth(area.width());
  form.setClientHeight(area.height());
  TCountedLink* target = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* link = i == n / 2 ? target = new TCountedLink(&form) : new urllabel::TUrlLabel(&form);
    link->setName("Link" + std::to_string(i));
    link->BeginLoading();
    const QRect r = Cell(i);
    link->SetBounds(r.x(), r.y(), r.width(), r.height());
    link->setAutoSize(false);
    link->setCaption(Address(i));
    link->setParent(&form);
    link->Loaded();
  }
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

void BM_MoveOneQLabel(benchmark::State& state) {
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
