#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <cstdlib>
#include <vector>

#include "qtbackend.h"
#include "qtdevice.h"
#include "qtwindows.h"
#include "vcl/forms.h"
#include "vcl/limits.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace vcl::qt {

namespace {
int gArgc = 1;
char gArg0[] = "vcl";
char* gArgv[] = {gArg0, nullptr};
bool gActive = false;

// A TQtApplication that outlives main (a function-local static, as in a
// benchmark) would be destroyed among the static objects, after the ones Qt
// made while it ran, which QApplication still needs as it goes. Objects of
// thread storage are destroyed before any static one, on return from main or
// on exit, so this guard tears the application down first; one that main
// destroyed itself has left nothing for it.
struct TExitGuard {
  TQtApplication* App = nullptr;
  ~TExitGuard() {
    if (App != nullptr) App->Shutdown();
  }
};
thread_local TExitGuard gExitGuard;
}  // namespace

TQtApplication::TQtApplication() {
  Init(gArgc, gArgv);
}

TQtApplication::TQtApplication(int& argc, char** argv) {
  Init(argc, argv);
}

bool HasDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

void TQtApplication::Init(int& argc, char** argv) {
  if (gActive) throw Exception("A Qt application is already set up");
  // Without a session (CI, a console) Qt falls back to a private runtime
  // folder and warns about it on every start; take that folder ourselves.
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    struct stat st {};
    if (mkdir(dir.c_str(), 0700) == 0 || (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                                          st.st_uid == getuid() && (st.st_mode & 077) == 0))
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
  }
  if (!HasDisplay() && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  FApp = std::make_unique<QApplication>(argc, argv);
  FApp->setQuitOnLastWindowClosed(false);
  FBackend = std::make_unique<TQtBackend>();
  FPrevious = SetBackend(FBackend.get());
  gActive = true;
  gExitGuard.App = this;
}

TQtApplication::~TQtApplication() {
  Shutdown();
}

void TQtApplication::Shutdown() {
  if (!FApp) return;
  if (gExitGuard.App == this) gExitGuard.App = nullptr;
  SetBackend(FPrevious);
  FBackend.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FApp.reset();
  gActive = false;
}

int Run(TForm& mainForm) {
  QPointer<TFormWindow> w = WindowOf(mainForm);
  const TGuardedPtr<TForm> alive(&mainForm);
  mainForm.Show();
  QEventLoop loop;
  while (alive && w && w->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  return 0;
}

namespace {
void CollectBounds(const TWinControl& window, std::vector<TRect>& out) {
  for (int i = 0; i < window.ControlCount(); ++i) {
    const TControl* c = window.Controls(i);
    out.push_back(c->BoundsRect());
    if (const auto* w = dynamic_cast<const TWinControl*>(c)) CollectBounds(*w, out);
  }
}

// Paints each window that rendering `window` would paint, with nothing to
// be seen: controls that size themselves as they paint take their size,
// while no text is shaped or drawn. The render that follows then paints
// each control once, at its size, instead of once more after it has changed.
void PaintUnseen(TFormWindow& window) {
  QImage unseen(1, 1, QImage::Format_RGB32);
  QPainter painter(&unseen);
  painter.setClipRect(QRect());
  QList<TPaintedWidget*> windows = window.findChildren<TPaintedWidget*>();
  windows.prepend(&window);
  for (const QPointer<TPaintedWidget> w : windows) {
    if (w == nullptr || (w != &window && !w->isVisibleTo(&window))) continue;
    TWinControl* control = w->Control();
    if (control == nullptr) continue;
    TQtCanvasDevice device(painter);
    TCanvas canvas(device);
    control->PaintWindow(canvas);
  }
}

// Texts measured while a form is rendered are remembered until it is drawn.
class TTextsExpected {
 public:
  explicit TTextsExpected(std::size_t texts) { ExpectTexts(texts); }
  ~TTextsExpected() { ExpectTexts(0); }
  TTextsExpected(const TTextsExpected&) = delete;
  TTextsExpected& operator=(const TTextsExpected&) = delete;
};
}  // namespace

QImage RenderFormToImage(TForm& form) {
  CheckRenderSize(form.ClientWidth(), form.ClientHeight());
  TFormWindow* window = WindowOf(form);
  window->SyncFromForm();
  std::vector<TRect> before;
  CollectBounds(form, before);
  // A link measures two texts of its own as it takes its size: its address,
  // and its whole text.
  const TTextsExpected expected(2 * before.size());
  PaintUnseen(*window);
  // Controls may size themselves while they paint; a window then paints
  // again. Offscreen there is no second round unless we make one, so paint
  // until the layout holds still (a few passes at most).
  for (int pass = 0;; ++pass) {
    before.clear();
    CollectBounds(form, before);
    QImage image(std::max(form.ClientWidth(), 1), std::max(form.ClientHeight(), 1),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    // The window and its native children, as they would show on screen.
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    std::vector<TRect> after;
    CollectBounds(form, after);
    if (after == before || pass == 3) return image;
  }
}

void RenderFormToPng(TForm& form, const std::string& path) {
  const QImage image = RenderFormToImage(form);
  if (!image.save(QString::fromStdString(path), "PNG"))
    throw Exception("Cannot write the picture " + path);
}

}  // namespace vcl::qt
