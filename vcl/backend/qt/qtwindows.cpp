/*
 * Implements the native widgets behind windowed controls. Painted widgets turn Qt paint, mouse and
 * tooltip events into framework calls (PaintWindow, WindowMouse, HitTest). Form windows also
 * mirror the form's size, caption, border style and design state, and pass keys, Tab moves,
 * closing and resizing on to the form. Button, combo box and tab-bar widgets relay user actions to
 * their controls, with a syncing flag so that changes pushed from the control are not reported
 * back. The framework calls TQtPeer when a control changes; the peer applies each change to its
 * widget and deletes that widget when the peer is destroyed.
 */
#include "qtwindows.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <optional>

#include "qtaccessible.h"
#include "qtconvert.h"
#include "qtdevice.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {

namespace {

// Only Shift, Alt and Ctrl are mapped, so other modifiers are dropped; key events pass no buttons.
TShiftState ShiftFor(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

// Any other button (such as back or forward) gives nullopt, and DeliverMouse then declines the
// event.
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

// The framework's code of a key; nullopt for keys it has none for.
std::optional<TKeyCode> KeyFor(int key) {
  // Relies on Qt's letter, digit and F-key codes being contiguous: Qt::Key_C is Key_A + 2 and maps
  // to 'C', and Key_F3 maps to VK_F1 + 2. F13 and above give nullopt.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<TKeyCode>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<TKeyCode>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return static_cast<TKeyCode>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Menu:
      return VK_APPS;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; it maps to plain Tab, and the Shift comes separately from
    // the modifiers.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return std::nullopt;
  }
}

// "short|long": a tooltip shows the short part.
QString ShortHint(const TControl& control) {
  // No tooltip at all when ShowHint is off or the hint is empty.
  if (!control.ShowHint() || control.Hint().empty()) return {};
  const std::string& hint = control.Hint();
  // When there is no '|', find gives npos and substr keeps the whole hint: "Save|Saves the file"
  // shows "Save", and "Save" shows "Save".
  return ToQString(std::string_view(hint).substr(0, hint.find('|')));
}

}  // namespace

// Adds Left/Top of the control and of each parent up to `owner`. The topmost control's own
// position is never added, so when `owner` is not an ancestor the offset is relative to the root.
TPoint OffsetIn(const TControl& control, const TWinControl* owner) {
  TPoint p;
  for (const TControl* c = &control; c != owner && c->Parent() != nullptr; c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  return p;
}

// Walks up from the widget and stops at the first top-level window, so a widget never maps to a
// control of another window. The first TControlWidget found decides the result, which is nullptr
// if its control has gone.
TWinControl* ControlOf(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* face = dynamic_cast<TControlWidget*>(w)) return face->Control();
    if (w->isWindow()) break;
  }
  return nullptr;
}

QWidget* ParentWidgetOf(TWinControl& control) {
  TWinControl* parent = control.Parent();
  if (parent == nullptr || parent->Peer() == nullptr) return nullptr;
  // Every peer of this backend is a TQtPeer.
  return static_cast<TQtPeer*>(parent->Peer())->Widget();
}

// ---- painted windows -----------------------------------------------------------

TPaintedWidget::TPaintedWidget(TWinControl& control, QWidget* parent)
    : QWidget(parent), TControlWidget(control) {
  // Mouse tracking lets moves with no button held reach WindowMouse, which picks the cursor.
  setMouseTracking(true);
  // Qt does not erase the background first, so PaintWindow must cover the whole exposed rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TPaintedWidget::paintEvent(QPaintEvent* e) {
  // Once the control has let go, the widget paints nothing.
  if (Control() == nullptr) return;
  QPainter painter(this);
  TQtCanvasDevice device(painter);
  TCanvas canvas(device);
  const QRect r = e->rect();
  // QRect's right and bottom are inclusive, so 1 is added to each: a 10×5 area at 0,0 has right()
  // = 9 and becomes {0, 0, 10, 5}.
  Control()->PaintWindow(canvas, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

// Returns false for any other event type or for an unmapped button. The handlers turn false into
// ignore, so Qt passes the event on to the parent widget.
bool DeliverMouse(TWinControl& control, QWidget& widget, QEvent* e) {
  TMouseInput input;
  QPointF pos;
  QPointF global;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      input.Action = e->type() == QEvent::MouseButtonPress      ? TMouseAction::Down
                     : e->type() == QEvent::MouseButtonDblClick ? TMouseAction::DoubleClick
                     : e->type() == QEvent::MouseButtonRelease  ? TMouseAction::Up
                                                                : TMouseAction::Move;
      // A move carries no single button, so Button is left unset and the held buttons come only
      // through Shift.
      if (input.Action != TMouseAction::Move) {
        const auto button = ButtonFor(m->button());
        if (!button) return false;
        input.Button = *button;
      }
      input.Shift = ShiftFor(m->modifiers(), m->buttons());
      pos = m->position();
      global = m->globalPosition();
      break;
    }
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(e);
      input.Action = TMouseAction::Wheel;
      // Only the vertical angle delta is passed, in Qt's eighths of a degree (120 for one usual
      // notch); horizontal scrolling is dropped.
      input.WheelDelta = w->angleDelta().y();
      input.Shift = ShiftFor(w->modifiers(), w->buttons());
      pos = w->position();
      global = w->globalPosition();
      break;
    }
    case QEvent::ContextMenu: {
      auto* c = static_cast<QContextMenuEvent*>(e);
      input.Action = TMouseAction::ContextMenu;
      // A context-menu event carries no buttons, only modifiers.
      input.Shift = ShiftFor(c->modifiers());
      pos = c->pos();
      global = c->globalPos();
      break;
    }
    default:
      return false;
  }
  // Fractional positions are truncated toward zero.
  input.Pos = {static_cast<int>(pos.x()), static_cast<int>(pos.y())};
  input.Screen = {static_cast<int>(global.x()), static_cast<int>(global.y())};
  QPointer<QWidget> alive = &widget;
  const TMouseReply reply = control.WindowMouse(input);
  // What the input started may have freed the window.
  if (alive && input.Action == TMouseAction::Move) widget.setCursor(CursorFor(reply.Cursor));
  // Whether the framework used the input decides whether Qt propagates it further.
  return reply.Used;
}

void TPaintedWidget::mousePressEvent(QMouseEvent* e) {
  // All six mouse handlers follow the same pattern: with no control, or unused input, the event is
  // ignored.
  if (Control() == nullptr || !DeliverMouse(*Control(), *this, e)) e->ignore();
}

void TPaintedWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (Control() == nullptr || !DeliverMouse(*Control(), *this, e)) e->ignore();
}

void TPaintedWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (Control() == nullptr || !DeliverMouse(*Control(), *this, e)) e->ignore();
}

void TPaintedWidget::mouseMoveEvent(QMouseEvent* e) {
  if (Control() == nullptr || !DeliverMouse(*Control(), *this, e)) e->ignore();
}

void TPaintedWidget::wheelEvent(QWheelEvent* e) {
  if (Control() == nullptr || !DeliverMouse(*Control(), *this, e)) e->ignore();
}

void TPaintedWidget::contextMenuEvent(QContextMenuEvent* e) {
  if (Control() == nullptr || !DeliverMouse(*Control(), *this, e)) e->ignore();
}

bool TPaintedWidget::event(QEvent* e) {
  const THandlerScope handling;
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  auto* help = static_cast<QHelpEvent*>(e);
  // Cleared first, so a request that shows nothing leaves LastToolTip empty.
  FLastToolTip.clear();
  // The hit test runs in this widget's co-ordinates, so it can find a non-windowed control inside
  // it, and that control's own hint is shown.
  const THitTest hit =
      Control() != nullptr ? Control()->HitTest({help->pos().x(), help->pos().y()}) : THitTest{};
  const QString text = hit.Control != nullptr ? ShortHint(*hit.Control) : QString();
  if (text.isEmpty()) {
    // Hides any tooltip still showing, then reports the event as handled.
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  const TPoint o = OffsetIn(*hit.Control, Control());
  FLastToolTip = text;
  // The rectangle is the hit control's area within this window; moving the pointer out of it hides
  // the tooltip.
  QToolTip::showText(help->globalPos(), FLastToolTip, this,
                     QRect(o.X, o.Y, hit.Control->Width(), hit.Control->Height()));
  return true;
}

// ---- form windows ----------------------------------------------------------------

TFormWindow::TFormWindow(TForm& form) : TPaintedWidget(form, nullptr) {
  // The window starts with the form's size, title, flags and design state.
  SyncFromForm();
}

TForm* TFormWindow::Form() const {
  return static_cast<TForm*>(Control());
}

void TFormWindow::SyncFromForm() {
  TForm* form = Form();
  if (form == nullptr) return;
  // Compared first, so an unchanged size causes no resize and no resizeEvent back to the form.
  if (width() != form->ClientWidth() || height() != form->ClientHeight())
    resize(form->ClientWidth(), form->ClientHeight());
  const QString title = ToQString(form->Caption());
  if (windowTitle() != title) setWindowTitle(title);
  // Only dialog and borderless styles change the flags; every other style gets a plain window.
  Qt::WindowFlags flags = Qt::Window;
  switch (form->BorderStyle()) {
    case bsDialog:
      flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
              Qt::WindowTitleHint;
      if (form->BorderIcons().Contains(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (form->BorderIcons().Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
      break;
    case bsNone:
      flags = Qt::Window | Qt::FramelessWindowHint;
      break;
    default:
      break;
  }
  // Qt adds flags of its own once a window is shown: compare with what was
  // asked for, or every change of the caption would hide the window.
  if (flags != FFlags) {
    const bool shown = isVisible();
    FFlags = flags;
    setWindowFlags(flags);
    // setWindowFlags hides a visible widget, so a window that was showing is shown again.
    if (shown) show();
  }
  // A form being designed keeps its size: it changes through the designer.
  const bool fixed =
      form->BorderStyle() == bsDialog || form->BorderStyle() == bsSingle || form->IsDesignSurface();
  // Fixed styles pin the minimum and maximum to the client size.
  if (fixed) {
    setFixedSize(form->ClientWidth(), form->ClientHeight());
  } else if (minimumSize() == maximumSize()) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (form->IsDesignSurface() && !FOverlay) {
    // Raised when created so it lies over every child that already exists.
    FOverlay = new TDesignOverlay(this);
    FOverlay->raise();
    FOverlay->show();
  } else if (!form->IsDesignSurface() && FOverlay) {
    // Deleting through the QPointer also makes FOverlay null, so a later design surface gets a new
    // overlay.
    delete FOverlay.data();
  }
}

bool TFormWindow::event(QEvent* e) {
  // Back in front (a menu, a dialog or another program closed): the screen
  // reader hears where the keyboard focus is, also when a link has it.
  if (e->type() == QEvent::WindowActivate) AnnounceFocusSoon(this, TFocusTold::GraphicControl);
  return TPaintedWidget::event(e);
}

void TFormWindow::keyPressEvent(QKeyEvent* e) {
  TForm* form = Form();
  const std::optional<TKeyCode> key = KeyFor(e->key());
  // Keys with no framework code, or not handled by the form, fall back to QWidget's default
  // handling.
  if (form != nullptr && key &&
      form->WindowKeyDown(*key, ShiftFor(e->modifiers()), e->isAutoRepeat())) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool TFormWindow::focusNextPrevChild(bool next) {
  TForm* form = Form();
  if (form == nullptr) return QWidget::focusNextPrevChild(next);
  // Tab and Shift+Tab focus moves are sent to the form as a Tab key, so the framework chooses the
  // next control; returning true tells Qt the move was handled.
  form->WindowKeyDown(VK_TAB, next ? TShiftState{} : TShiftState{ssShift});
  return true;
}

void TFormWindow::closeEvent(QCloseEvent* e) {
  TForm* form = Form();
  // When the form refuses to close, the window stays open.
  if (form != nullptr && !form->WindowCloseQuery()) {
    e->ignore();
    return;
  }
  if (form != nullptr) form->Close();
  e->accept();
}

void TFormWindow::resizeEvent(QResizeEvent*) {
  // The overlay always covers the whole window.
  if (FOverlay) FOverlay->setGeometry(rect());
  TForm* form = Form();
  // A resize made by the user is reported only when it differs from the form's client size. Left
  // and Top are kept, and the check matches SyncFromForm's so the two do not bounce sizes back and
  // forth.
  if (form != nullptr && (width() != form->ClientWidth() || height() != form->ClientHeight()))
    form->SetBounds(form->Left(), form->Top(), width(), height());
}

void TFormWindow::childEvent(QChildEvent* e) {
  QWidget::childEvent(e);
  // Windows of controls made later stand above the overlay until it rises again.
  if (e->type() == QEvent::ChildAdded && FOverlay && e->child() != FOverlay) FOverlay->raise();
}

// ---- the design overlay ----------------------------------------------------------

TDesignOverlay::TDesignOverlay(TFormWindow* window) : QWidget(window) {
  // With no system background the overlay is transparent except for what PaintOverlay draws.
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window->rect());
}

TForm* TDesignOverlay::Form() const {
  // The constructor's parent is always a TFormWindow, so the cast holds.
  return static_cast<TFormWindow*>(parentWidget())->Form();
}

void TDesignOverlay::paintEvent(QPaintEvent*) {
  TForm* form = Form();
  if (form == nullptr) return;
  QPainter painter(this);
  TQtCanvasDevice device(painter);
  TCanvas canvas(device);
  form->PaintOverlay(canvas);
}

bool TDesignOverlay::event(QEvent* e) {
  const THandlerScope handling;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      // The whole form is the designer's; nothing goes past to the controls.
      if (TForm* form = Form()) DeliverMouse(*form, *this, e);
      // Accepted whether or not the form used the input, so no event reaches the widgets
      // underneath.
      e->accept();
      return true;
    default:
      return QWidget::event(e);
  }
}

void TFormWindow::changeEvent(QEvent* e) {
  TPaintedWidget::changeEvent(e);
  TForm* form = Form();
  // Only dialogs are brought back from being minimised.
  if (e->type() == QEvent::WindowStateChange && form != nullptr && form->BorderStyle() == bsDialog)
    ShowAgainIfMinimized(*this);
}

void ShowAgainIfMinimized(QWidget& window) {
  if (!window.isMinimized()) return;
  QPointer<QWidget> target = &window;
  // Deferred to the event loop, after the state change has been processed. The timer's context
  // object means the call is dropped if the window is destroyed first, and the QPointer is checked
  // again.
  QTimer::singleShot(0, &window, [target] {
    if (!target) return;
    target->showNormal();
    target->activateWindow();
  });
}

namespace {
class TMinimizeGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange && watched->isWidgetType())
      ShowAgainIfMinimized(*static_cast<QWidget*>(watched));
    // Returns false so the window still receives every event, the state change included.
    return false;
  }
};
}  // namespace

void KeepFromMinimizing(QWidget& window) {
  // The guard is a child of the window and is destroyed with it.
  window.installEventFilter(new TMinimizeGuard(&window));
}

// ---- buttons ---------------------------------------------------------------------

TButtonWidget::TButtonWidget(TButton& button, QWidget* parent)
    : QPushButton(ToQString(button.Caption()), parent), TControlWidget(button) {
  // A button never becomes the default just by gaining focus; only the control's Default setting
  // decides that.
  setAutoDefault(false);
  setDefault(button.Default());
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    // A click after the control has gone does nothing.
    if (TWinControl* control = Control()) control->Click();
  });
}

void TButtonWidget::SyncText() {
  if (TWinControl* control = Control()) setText(ToQString(control->Caption()));
}

void TButtonWidget::SyncState() {
  // static_cast keeps nullptr as nullptr, so a control that has gone is skipped.
  if (auto* button = static_cast<TButton*>(Control())) setDefault(button->Default());
}

// ---- combo boxes -----------------------------------------------------------------

TComboBoxWidget::TComboBoxWidget(TComboBox& combo, QWidget* parent)
    : QComboBox(parent), TControlWidget(combo) {
  setFocusPolicy(Qt::StrongFocus);
  SyncFromControl();
  // Qt emits activated only for the user's choices; FSyncing also drops any that arrive during a
  // sync.
  connect(this, &QComboBox::activated, this, [this](int index) {
    const THandlerScope handling;
    if (FSyncing) return;
    if (auto* c = static_cast<TComboBox*>(Control())) c->UserSelected(index);
  });
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    const THandlerScope handling;
    if (FSyncing) return;
    auto* c = static_cast<TComboBox*>(Control());
    if (c == nullptr) return;
    // The widget already shows what was typed; only the model follows.
    const TValueRollback syncing(FSyncing, true);
    c->UserTyped(ToStd(text));
  });
}

void TComboBoxWidget::SyncFromControl() {
  auto* c = static_cast<TComboBox*>(Control());
  // Returns early while a sync, or a report of typed text, is already under way.
  if (c == nullptr || FSyncing) return;
  const TValueRollback syncing(FSyncing, true);
  // Only the csDropDown and csSimple styles take typed text.
  const bool editable = c->Style() == csDropDown || c->Style() == csSimple;
  if (isEditable() != editable) setEditable(editable);
  // Typed text never becomes an entry by itself.
  setInsertPolicy(QComboBox::NoInsert);
  const TStringList& items = *c->Items();
  // Items are compared one by one, and the list is rebuilt only if any differs, because clear also
  // drops the current index and the text.
  bool same = count() == items.Count();
  for (int i = 0; same && i < items.Count(); ++i) same = itemText(i) == ToQString(items[i]);
  // `shown` records whether anything visible changed; a rebuilt list counts.
  bool shown = !same;
  if (!same) {
    clear();
    for (int i = 0; i < items.Count(); ++i) addItem(ToQString(items[i]));
  }
  if (currentIndex() != c->ItemIndex()) {
    // An ItemIndex of −1 clears the selection.
    setCurrentIndex(c->ItemIndex());
    shown = true;
  }
  if (editable && currentText() != ToQString(c->Text())) {
    setEditText(ToQString(c->Text()));
    shown = true;
  }
  // A text set by the program shows from its start, as a user reads it.
  if (shown && lineEdit() != nullptr) lineEdit()->setCursorPosition(0);
}

// ---- page controls ---------------------------------------------------------------

TPageControlWidget::TPageControlWidget(TPageControl& pages, QWidget* parent)
    : TPaintedWidget(pages, parent), FTabs(new QTabBar(this)) {
  // The tab bar has no base line and tabs as wide as their captions. The tab bar can gain focus
  // only by Tab, and focus given to the page control goes to it.
  FTabs->setDrawBase(false);
  FTabs->setExpanding(false);
  FTabs->setFocusPolicy(Qt::TabFocus);
  setFocusProxy(FTabs);
  SyncFromControl();
  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
    const THandlerScope handling;
    // Index changes made during SyncFromControl are not reported back to the control.
    if (FSyncing) return;
    if (auto* p = static_cast<TPageControl*>(Control())) p->setActivePageIndex(index);
  });
}

void TPageControlWidget::SyncFromControl() {
  auto* p = static_cast<TPageControl*>(Control());
  if (p == nullptr) return;
  const TValueRollback syncing(FSyncing, true);
  while (FTabs->count() > p->PageCount()) FTabs->removeTab(FTabs->count() - 1);
  for (int i = 0; i < p->PageCount(); ++i) {
    const QString caption = ToQString(p->Pages(i)->Caption());
    if (i < FTabs->count()) {
      if (FTabs->tabText(i) != caption) FTabs->setTabText(i, caption);
    } else {
      FTabs->addTab(caption);
    }
  }
  if (FTabs->currentIndex() != p->ActivePageIndex()) FTabs->setCurrentIndex(p->ActivePageIndex());
  // The tab row is inset 2 px on each side, and its width never goes below 0: a 100 px wide
  // control gets tabs at x = 2 with width 96 and height TabHeight.
  FTabs->setGeometry(2, 0, std::max(0, width() - 4), p->TabHeight());
}

void TPageControlWidget::resizeEvent(QResizeEvent*) {
  // Re-syncing on resize keeps the tab row's width in step with the control.
  SyncFromControl();
}

// ---- peers -----------------------------------------------------------------------

TQtPeer::TQtPeer(TWinControl& control, QWidget* widget, TControlWidget* face)
    : FControl(control), FWidget(widget), FFace(face) {
  // Top-level windows are placed and titled by SyncFromForm; child widgets take the control's
  // bounds, enabled state, tooltip and visibility at once.
  if (!widget->isWindow()) {
    widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
    widget->setEnabled(control.Enabled());
    widget->setToolTip(ShortHint(control));
    widget->setVisible(control.Visible());
  }
}

TQtPeer::~TQtPeer() {
  // Tells the widget first that its control is gone, so any event still reaching a widget whose
  // deletion is deferred finds no control.
  FFace->ControlGone();
  // The widget may already have been destroyed, in which case the QPointer is null.
  if (!FWidget) return;
  FWidget->hide();
  // A handler running now may be one of the window's own, which Qt still
  // stands in: Qt frees it once that is over. Otherwise nothing can be inside
  // it, and it goes at once (with no event loop running, Qt would keep it).
  if (HandlerRunning())
    FWidget->deleteLater();
  else
    delete FWidget.data();
}

void TQtPeer::BoundsChanged() {
  if (!FWidget) return;
  if (FWidget->isWindow()) {
    // Only forms have top-level windows.
    auto* window = static_cast<TFormWindow*>(FWidget.data());
    window->SyncFromForm();
    if (FWidget->isVisible()) {
      // Only a window that is showing is moved to the form's ShownAt position.
      const TPoint at = static_cast<TForm&>(FControl).ShownAt();
      FWidget->move(at.X, at.Y);
    }
    return;
  }
  FWidget->setGeometry(FControl.Left(), FControl.Top(), FControl.Width(), FControl.Height());
}

void TQtPeer::VisibleChanged() {
  // The visibility of top-level windows is not changed here.
  if (FWidget && !FWidget->isWindow()) FWidget->setVisible(FControl.Visible());
}

void TQtPeer::EnabledChanged() {
  if (FWidget) FWidget->setEnabled(FControl.Enabled());
}

void TQtPeer::TextChanged() {
  if (!FWidget) return;
  FFace->SyncText();
  FWidget->update();
}

void TQtPeer::StateChanged() {
  if (!FWidget) return;
  // Top-level windows carry no tooltip property; child widgets get the short hint again, because
  // ShowHint or Hint may have changed.
  FWidget->setToolTip(FWidget->isWindow() ? QString() : ShortHint(FControl));
  FFace->SyncState();
}

void TQtPeer::Invalidate(const TRect& rect) {
  // The framework rectangle becomes a QRect from its left, top, width and height.
  if (FWidget) FWidget->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

void TQtPeer::SetFocus() {
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

void TQtPeer::Activate() {
  if (!FWidget) return;
  // Raises the widget, makes its window active and gives it focus, in that order.
  FWidget->raise();
  FWidget->activateWindow();
  FWidget->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace vcl::qt
