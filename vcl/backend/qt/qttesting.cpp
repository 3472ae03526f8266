#include "vcl/qt/qttesting.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "qtbackend.h"
#include "qtconvert.h"
#include "qtwindows.h"
#include "vcl/forms.h"

namespace vcl::qt {

namespace {
// The widget under a client point of the form's window, and the point in its terms.
std::pair<QWidget*, QPoint> WidgetAt(TForm& form, int x, int y) {
  QWidget* window = WindowOf(form);
  QWidget* child = window->childAt(x, y);
  if (child == nullptr) return {window, QPoint(x, y)};
  return {child, child->mapFrom(window, QPoint(x, y))};
}

void SendMouse(TForm& form, QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  auto [target, local] = WidgetAt(form, x, y);
  QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}
}  // namespace

QWidget* FormWidget(TForm& form) {
  return WindowOf(form);
}

QWidget* ControlWidget(TWinControl& control) {
  return control.Peer() != nullptr ? static_cast<TQtPeer*>(control.Peer())->Widget() : nullptr;
}

void SendMousePress(TForm& form, int x, int y, Qt::MouseButton button) {
  SendMouse(form, QEvent::MouseButtonPress, x, y, button, button);
}

void SendMouseRelease(TForm& form, int x, int y, Qt::MouseButton button) {
  SendMouse(form, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
}

void SendMouseClick(TForm& form, int x, int y, Qt::MouseButton button) {
  // The press may free the form (a handler closing it); release only if it lives.
  const TGuardedPtr<TForm> alive(&form);
  SendMousePress(form, x, y, button);
  if (alive) SendMouseRelease(form, x, y, button);
}

void SendMouseMove(TForm& form, int x, int y) {
  SendMouse(form, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
}

void SendKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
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
  if (auto* painted = dynamic_cast<TPaintedWidget*>(target)) return ToStd(painted->LastToolTip());
  return ToStd(target->toolTip());
}

TModalDriver SetModalDriver(TModalDriver driver) {
  return std::exchange(InstalledBackend().Driver, std::move(driver));
}

}  // namespace vcl::qt
