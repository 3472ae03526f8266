#include "backend/qt/qtbackend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "backend/qt/qtdevice.h"
#include "backend/qt/qtfonts.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/limits.h"
#include "vcl/menus.h"

namespace vcl::qt {

namespace {

TShiftState ShiftFor(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

std::optional<TMouseButton> ButtonFor(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return mbLeft;
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return std::nullopt;
  }
}

// Where a control's client area lies inside its top-level window.
TPoint OffsetInWindow(const TControl& control) {
  TPoint p;
  for (const TControl* c = &control; c->Parent() != nullptr; c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  return p;
}

// The window of one form: paints it and hands input to its controls.
class TFormWidget : public QWidget {
 public:
  explicit TFormWidget(TForm& form) : FForm(&form) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SyncGeometry();
  }

  TForm* Form() const { return FForm; }
  void FormGone() { FForm = nullptr; }
  // The text the last tooltip request showed; empty when it showed none.
  const QString& LastToolTip() const { return FLastToolTip; }

  void SyncGeometry() {
    if (FForm == nullptr) return;
    if (width() != FForm->ClientWidth() || height() != FForm->ClientHeight())
      resize(FForm->ClientWidth(), FForm->ClientHeight());
    const QString title = QString::fromStdString(FForm->Caption());
    if (windowTitle() != title) setWindowTitle(title);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FForm == nullptr) return;
    QPainter painter(this);
    TQtCanvasDevice device(painter);
    TCanvas canvas(device);
    PaintWindow(*FForm, canvas);
  }

  void mousePressEvent(QMouseEvent* e) override {
    const auto button = ButtonFor(e->button());
    if (FForm == nullptr || !button) return;
    const QPoint pos = e->position().toPoint();
    const THitTest hit = ControlAtPoint(*FForm, {pos.x(), pos.y()});
    FPressed = hit.Control;
    FPressedAlive = hit.Control->AliveToken();
    hit.Control->DoMouseDown(*button, ShiftFor(e->modifiers(), e->buttons()), hit.Local.X,
                             hit.Local.Y);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    const auto button = ButtonFor(e->button());
    if (!button) return;
    // The control that took the press gets the release, wherever it happens;
    // it may have been freed by what the press started.
    TControl* target = FPressedAlive.expired() ? nullptr : FPressed;
    if (e->buttons() == Qt::NoButton) {
      FPressed = nullptr;
      FPressedAlive.reset();
    }
    if (target == nullptr) return;
    const QPoint pos = e->position().toPoint();
    const TPoint origin = OffsetInWindow(*target);
    target->DoMouseUp(*button, ShiftFor(e->modifiers(), e->buttons()), pos.x() - origin.X,
                      pos.y() - origin.Y);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (FForm == nullptr) return;
    const QPoint pos = e->position().toPoint();
    const THitTest hit = ControlAtPoint(*FForm, {pos.x(), pos.y()});
    setCursor(CursorFor(EffectiveCursor(*hit.Control)));
    TControl* target = hit.Control;
    TPoint local = hit.Local;
    if (FPressed != nullptr && !FPressedAlive.expired()) {
      target = FPressed;
      const TPoint origin = OffsetInWindow(*target);
      local = {pos.x() - origin.X, pos.y() - origin.Y};
    }
    target->DoMouseMove(ShiftFor(e->modifiers(), e->buttons()), local.X, local.Y);
  }

  bool event(QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const THitTest hit =
        FForm != nullptr ? ControlAtPoint(*FForm, {help->pos().x(), help->pos().y()}) : THitTest{};
    FLastToolTip.clear();
    if (hit.Control == nullptr || !hit.Control->ShowHint() || hit.Control->Hint().empty()) {
      QToolTip::hideText();
      e->ignore();
      return true;
    }
    // "short|long": a tooltip shows the short part.
    const std::string& hint = hit.Control->Hint();
    const std::string shown = hint.substr(0, hint.find('|'));
    const TPoint o = OffsetInWindow(*hit.Control);
    FLastToolTip = QString::fromStdString(shown);
    QToolTip::showText(help->globalPos(), FLastToolTip, this,
                       QRect(o.X, o.Y, hit.Control->Width(), hit.Control->Height()));
    return true;
  }

  void closeEvent(QCloseEvent* e) override {
    if (FForm != nullptr) FForm->Close();
    e->accept();
  }

  void resizeEvent(QResizeEvent*) override {
    if (FForm != nullptr && (width() != FForm->ClientWidth() || height() != FForm->ClientHeight()))
      FForm->SetBounds(FForm->Left(), FForm->Top(), width(), height());
  }

 private:
  TForm* FForm;
  TControl* FPressed = nullptr;
  std::weak_ptr<const void> FPressedAlive;
  QString FLastToolTip;
};

std::string ToStd(const QString& s) {
  return s.toStdString();
}

}  // namespace

class TQtBackend : public TBackend {
 public:
  ~TQtBackend() override {
    for (auto& [form, widget] : FWidgets) {
      widget->FormGone();
      delete widget;
    }
  }

  TFormWidget* WidgetOf(TForm& form) {
    auto it = FWidgets.find(&form);
    if (it != FWidgets.end()) return it->second;
    auto* w = new TFormWidget(form);
    FWidgets.emplace(&form, w);
    return w;
  }

  TSize TextExtent(const TFont& font, std::string_view text) override {
    return {TextWidth(font, text), ResolveFont(font).Metrics.height()};
  }

  void InvalidateRect(TWinControl& window, const TRect& rect) override {
    auto* form = dynamic_cast<TForm*>(&window);
    if (form == nullptr) return;
    auto it = FWidgets.find(form);
    if (it == FWidgets.end()) return;
    it->second->SyncGeometry();
    it->second->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
  }

  void ShowForm(TForm& form) override {
    TFormWidget* w = WidgetOf(form);
    w->SyncGeometry();
    if (!w->isVisible()) Place(form, *w);
    w->show();
  }

  // Puts a window where its form asks to be: at its Left and Top as designed,
  // or centred on the screen.
  static void Place(TForm& form, QWidget& w) {
    switch (form.Position()) {
      case poDesigned:
      case poDefaultSizeOnly:
        w.move(form.Left(), form.Top());
        break;
      case poScreenCenter:
      case poDesktopCenter:
      case poMainFormCenter:
      case poOwnerFormCenter:
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
          const QRect area = screen->availableGeometry();
          w.move(area.x() + (area.width() - form.ClientWidth()) / 2,
                 area.y() + (area.height() - form.ClientHeight()) / 2);
        }
        break;
      default:
        break;
    }
  }

  void HideForm(TForm& form) override {
    auto it = FWidgets.find(&form);
    if (it != FWidgets.end()) it->second->hide();
  }

  void FormDestroyed(TForm& form) override {
    auto it = FWidgets.find(&form);
    if (it == FWidgets.end()) return;
    TFormWidget* w = it->second;
    FWidgets.erase(it);
    w->FormGone();
    w->hide();
    // The form may be freed from inside one of its window's own event handlers.
    w->deleteLater();
  }

  int ShowModal(TForm& form) override {
    QPointer<TFormWidget> w = WidgetOf(form);
    auto alive = form.AliveToken();
    w->setWindowModality(Qt::ApplicationModal);
    ShowForm(form);
    QEventLoop loop;
    while (!alive.expired() && form.ModalResult() == mrNone && w && w->isVisible())
      loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (alive.expired()) return mrCancel;
    if (w) {
      w->hide();
      w->setWindowModality(Qt::NonModal);
    }
    if (form.ModalResult() == mrNone) form.setModalResult(mrCancel);
    return form.ModalResult();
  }

  void Popup(TPopupMenu& menu, int x, int y) override {
    QMenu qmenu;
    std::vector<std::pair<QAction*, TMenuItem*>> actions;
    AddItems(qmenu, *menu.Items(), actions);
    QAction* chosen = qmenu.exec(QPoint(x, y));
    for (auto& [action, item] : actions)
      if (action == chosen) {
        item->Click();
        return;
      }
  }

  int MessageBox(std::intptr_t /*owner*/, const std::string& text, const std::string& caption,
                 unsigned flags) override {
    QMessageBox box;
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(QString::fromStdString(caption.empty() ? Application->Title() : caption));
    switch (flags & 0xF0) {
      case 0x10:
        box.setIcon(QMessageBox::Critical);
        break;
      case 0x20:
        box.setIcon(QMessageBox::Question);
        break;
      case 0x30:
        box.setIcon(QMessageBox::Warning);
        break;
      case 0x40:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    switch (flags & 0xF) {
      case 1:  // OK, Cancel
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case 3:  // Yes, No, Cancel
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
      case 4:  // Yes, No
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Cancel:
        return IDCANCEL;
      case QMessageBox::Yes:
        return IDYES;
      case QMessageBox::No:
        return IDNO;
      default:
        return IDOK;
    }
  }

 private:
  static void AddItems(QMenu& qmenu, TMenuItem& parent,
                       std::vector<std::pair<QAction*, TMenuItem*>>& actions) {
    for (int i = 0; i < parent.Count(); ++i) {
      TMenuItem* item = parent.Items(i);
      if (item->IsLine()) {
        qmenu.addSeparator();
        continue;
      }
      // '&' marks the mnemonic in both worlds, and "&&" is a literal '&'.
      const QString caption = QString::fromStdString(item->Caption());
      if (item->Count() > 0) {
        QMenu* sub = qmenu.addMenu(caption);
        sub->setEnabled(item->Enabled());
        AddItems(*sub, *item, actions);
        continue;
      }
      QAction* action = qmenu.addAction(caption);
      action->setEnabled(item->Enabled());
      if (item->Default()) {
        QFont f = action->font();
        f.setBold(true);
        action->setFont(f);
      }
      actions.emplace_back(action, item);
    }
  }

  std::unordered_map<TForm*, TFormWidget*> FWidgets;
};

// ---- application -----------------------------------------------------------------

namespace {
int gArgc = 1;
char gArg0[] = "vcl";
char* gArgv[] = {gArg0, nullptr};
TQtBackend* gBackend = nullptr;

TQtBackend& Installed() {
  if (gBackend == nullptr) throw Exception("The Qt backend is not set up (no TQtApplication)");
  return *gBackend;
}

TFormWidget* WidgetFor(TForm& form) {
  return Installed().WidgetOf(form);
}

void SendMouse(TForm& form, QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  TFormWidget* w = WidgetFor(form);
  const QPointF local(x, y);
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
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
  if (gBackend != nullptr) throw Exception("A Qt application is already set up");
  // Without a session (CI, a console) Qt falls back to a private runtime
  // folder and warns about it on every start; take that folder ourselves.
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    struct stat st{};
    if (mkdir(dir.c_str(), 0700) == 0 ||
        (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0))
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
  }
  if (!HasDisplay() && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  FApp = std::make_unique<QApplication>(argc, argv);
  FApp->setQuitOnLastWindowClosed(false);
  FBackend = std::make_unique<TQtBackend>();
  gBackend = FBackend.get();
  FPrevious = SetBackend(FBackend.get());
}

TQtApplication::~TQtApplication() {
  SetBackend(FPrevious);
  gBackend = nullptr;
  FBackend.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FApp.reset();
}

int Run(TForm& mainForm) {
  QPointer<TFormWidget> w = WidgetFor(mainForm);
  auto alive = mainForm.AliveToken();
  mainForm.Show();
  QEventLoop loop;
  while (!alive.expired() && w && w->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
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
}  // namespace

QImage RenderFormToImage(TForm& form) {
  CheckRenderSize(form.ClientWidth(), form.ClientHeight());
  // Controls may size themselves while they paint; a window then paints
  // again. Offscreen there is no second round unless we make one, so paint
  // until the layout holds still (a few passes at most).
  for (int pass = 0;; ++pass) {
    std::vector<TRect> before;
    CollectBounds(form, before);
    QImage image(std::max(form.ClientWidth(), 1), std::max(form.ClientHeight(), 1),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      TQtCanvasDevice device(painter);
      TCanvas canvas(device);
      PaintWindow(form, canvas);
    }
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

QWidget* FormWidget(TForm& form) {
  return WidgetFor(form);
}

void SendMousePress(TForm& form, int x, int y, Qt::MouseButton button) {
  SendMouse(form, QEvent::MouseButtonPress, x, y, button, button);
}

void SendMouseRelease(TForm& form, int x, int y, Qt::MouseButton button) {
  SendMouse(form, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
}

void SendMouseClick(TForm& form, int x, int y, Qt::MouseButton button) {
  // The press may free the form (a handler closing it); release only if it lives.
  auto alive = form.AliveToken();
  SendMousePress(form, x, y, button);
  if (!alive.expired()) SendMouseRelease(form, x, y, button);
}

void SendMouseMove(TForm& form, int x, int y) {
  SendMouse(form, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
}

std::string SendToolTipRequest(TForm& form, int x, int y) {
  TFormWidget* w = WidgetFor(form);
  const QPoint local(x, y);
  QHelpEvent e(QEvent::ToolTip, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &e);
  return ToStd(w->LastToolTip());
}

}  // namespace vcl::qt
