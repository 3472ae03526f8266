/*
 * Synthesises Qt input for tests and sends it straight to the widgets of a form. Mouse events are
 * addressed in the form window's client co-ordinates and go to the deepest child widget under the
 * point. A file-wide grabber copies Qt's implicit grab, so moves with a button held and releases
 * reach the widget that took the press. Key events go to the window's focus widget and wheel
 * events to a given widget. Tests can also read back the tooltip a point would show and swap the
 * modal driver.
 */
#include "vcl/qt/qttesting.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "qtbackend.h"
#include "qtconvert.h"
#include "qtwindows.h"
#include "vcl/forms.h"

namespace vcl::qt {

namespace {
// The widget under a client point of the form's window, and the point in its terms.
std::pair<QWidget*, QPoint> WidgetAt(TForm& form, int x, int y) {
  // childAt finds the deepest child under the point; when there is none, the window itself takes
  // the event with the point unchanged.
  QWidget* window = WindowOf(form);
  QWidget* child = window->childAt(x, y);
  if (child == nullptr) return {window, QPoint(x, y)};
  return {child, child->mapFrom(window, QPoint(x, y))};
}

// The widget that took the last press; the QPointer turns null if that widget is destroyed, so a
// stale grab is never used.
QPointer<QWidget> gGrabber;

void SendMouse(TForm& form, QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  auto [target, local] = WidgetAt(form, x, y);
  // A button held: the widget that took the press has the mouse, as Qt's
  // implicit grab gives it.
  if (type != QEvent::MouseButtonPress && gGrabber &&
      (buttons != Qt::NoButton || type == QEvent::MouseButtonRelease)) {
    QWidget* window = WindowOf(form);
    local = gGrabber->mapFrom(window, QPoint(x, y));
    target = gGrabber;
  }
  if (type == QEvent::MouseButtonPress) gGrabber = target;
  // SendMouseRelease always passes NoButton, so every release sent through it ends the grab.
  if (type == QEvent::MouseButtonRelease && buttons == Qt::NoButton) gGrabber = nullptr;
  // The global position comes from the target's own mapping, so it matches the local point whether
  // the target was hit or grabbed.
  QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                modifiers);
  QApplication::sendEvent(target, &e);
}
}  // namespace

QWidget* FormWidget(TForm& form) {
  return WindowOf(form);
}

QWidget* ControlWidget(TWinControl& control) {
  // nullptr for a control that has no peer yet.
  return control.Peer() != nullptr ? static_cast<TQtPeer*>(control.Peer())->Widget() : nullptr;
}

void SendMousePress(TForm& form, int x, int y, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) {
  SendMouse(form, QEvent::MouseButtonPress, x, y, button, button, modifiers);
}

void SendMouseRelease(TForm& form, int x, int y, Qt::MouseButton button,
                      Qt::KeyboardModifiers modifiers) {
  SendMouse(form, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton, modifiers);
}

void SendMouseClick(TForm& form, int x, int y, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) {
  // The press may free the form (a handler closing it); release only if it lives.
  const TGuardedPtr<TForm> alive(&form);
  SendMousePress(form, x, y, button, modifiers);
  if (alive) SendMouseRelease(form, x, y, button, modifiers);
}

void SendMouseMove(TForm& form, int x, int y, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers) {
  SendMouse(form, QEvent::MouseMove, x, y, Qt::NoButton, buttons, modifiers);
}

void SendMouseDrag(TForm& form, int fromX, int fromY, int toX, int toY, int steps,
                   Qt::KeyboardModifiers modifiers) {
  SendMousePress(form, fromX, fromY, Qt::LeftButton, modifiers);
  // Step i lands at from + (to − from)·i/steps using integer division. For example, 0 to 10 in 3
  // steps gives 3, 6 and 10, so the last move is always exactly at the target; when steps ≤ 0 no
  // move is sent.
  for (int i = 1; i <= steps; ++i)
    SendMouseMove(form, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps,
                  Qt::LeftButton, modifiers);
  SendMouseRelease(form, toX, toY, Qt::LeftButton, modifiers);
}

void SendWheel(QWidget* widget, int x, int y, int delta) {
  const QPointF at(x, y);
  // Only a vertical angle delta is sent, with no pixel delta, no buttons, no modifiers and no
  // scroll phase.
  QWheelEvent e(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &e);
}

void SendKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // Held as a QPointer so that, if the press handler destroys the target, no release is sent to
  // it.
  QPointer<QWidget> target = window->focusWidget() != nullptr ? window->focusWidget() : window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  if (!target) return;
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &release);
}

std::string SendToolTipRequest(TForm& form, int x, int y) {
  auto [target, local] = WidgetAt(form, x, y);
  QHelpEvent e(QEvent::ToolTip, local, target->mapToGlobal(local));
  QApplication::sendEvent(target, &e);
  // A painted widget shows its tooltips through QToolTip and keeps the text in LastToolTip; other
  // widgets report their toolTip property.
  if (auto* painted = dynamic_cast<TPaintedWidget*>(target)) return ToStd(painted->LastToolTip());
  return ToStd(target->toolTip());
}

TModalDriver SetModalDriver(TModalDriver driver) {
  // Returns the driver that was installed before, so the caller can put it back.
  return std::exchange(InstalledBackend().Driver, std::move(driver));
}

}  // namespace vcl::qt
