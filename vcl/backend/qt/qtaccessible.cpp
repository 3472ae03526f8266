#include "qtaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "qtconvert.h"
#include "qtwindows.h"
#include "vcl/forms.h"
#include "vcl/qt/qttesting.h"

namespace vcl::qt {

namespace {

QAccessible::Role RoleFor(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Link:
      return QAccessible::Link;
    case TAccessibleRole::StaticText:
      return QAccessible::StaticText;
    case TAccessibleRole::Graphic:
      return QAccessible::Graphic;
    case TAccessibleRole::None:
      break;
  }
  return QAccessible::NoRole;
}

// The graphic controls a window paints that present themselves, in creation
// order; windowed children without a window of their own are painted by
// this one, and so are theirs.
void CollectPresented(const TWinControl& window, std::vector<TControl*>& out) {
  for (int i = 0; i < window.ControlCount(); ++i) {
    TControl* c = window.Controls(i);
    if (!c->Visible()) continue;
    if (auto* win = dynamic_cast<TWinControl*>(c)) {
      if (!win->HandleAllocated()) CollectPresented(*win, out);
      continue;
    }
    if (c->AccessibleInfo().Role != TAccessibleRole::None) out.push_back(c);
  }
}

// One graphic control, as a child of the window that paints it. It has no
// QObject of its own; it lives in Qt's accessibility cache, and stops being
// valid when its control or its window goes.
class TControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TControlAccessible(TControl& control, TPaintedWidget& host) : FControl(&control), FHost(&host) {}

  TControl* Control() const { return isValid() ? FControl.get() : nullptr; }

  bool isValid() const override { return FControl && FHost && FHost->Control() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FHost ? FHost->window()->windowHandle() : nullptr; }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return FHost ? QAccessible::queryAccessibleInterface(FHost.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    const TControl* c = Control();
    if (c == nullptr) return {};
    switch (t) {
      case QAccessible::Name:
        return ToQString(c->AccessibleInfo().Name);
      case QAccessible::Description:
        return ToQString(c->AccessibleInfo().Description);
      case QAccessible::Help:
        return ToQString(c->Hint());
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const TControl* c = Control();
    if (c == nullptr) return {};
    const TPoint at = OffsetIn(*c, FHost->Control());
    return QRect(FHost->mapToGlobal(QPoint(at.X, at.Y)), QSize(c->Width(), c->Height()));
  }
  QAccessible::Role role() const override {
    const TControl* c = Control();
    return c != nullptr ? RoleFor(c->AccessibleInfo().Role) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const TControl* c = Control();
    if (c == nullptr) {
      s.invalid = true;
      return s;
    }
    const TAccessibleInfo info = c->AccessibleInfo();
    s.disabled = !info.Enabled;
    s.focusable = info.Focusable;
    s.focused = info.Focused;
    s.traversed = info.Traversed;
    s.hasPopup = info.CanShowMenu;
    s.invisible = !c->Visible();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override {
    const TControl* c = Control();
    if (c == nullptr) return {};
    const TAccessibleInfo info = c->AccessibleInfo();
    QStringList names;
    if (info.CanPress) names << pressAction();
    if (info.CanShowMenu) names << showMenuAction();
    return names;
  }
  void doAction(const QString& name) override {
    TAccessibleAction action;
    if (name == pressAction())
      action = TAccessibleAction::Press;
    else if (name == showMenuAction())
      action = TAccessibleAction::ShowMenu;
    else
      return;
    // The request may arrive inside a call from the accessibility bus; the
    // link opens (or its menu runs its own loop) once that call has returned.
    QPointer<TPaintedWidget> host = FHost;
    TGuardedPtr<TControl> control = FControl;
    QTimer::singleShot(0, qApp, [host, control, action] {
      if (!host || !control) return;
      const THandlerScope handling;
      control->DoAccessibleAction(action);
    });
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    if (name == showMenuAction()) return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
    return {};
  }

 private:
  TGuardedPtr<TControl> FControl;
  QPointer<TPaintedWidget> FHost;
};

// A painted window: its own widget children as Qt presents them, followed
// by the graphic controls it paints.
class TPaintedAccessible : public QAccessibleWidget {
 public:
  explicit TPaintedAccessible(TPaintedWidget* widget)
      : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client),
        FWidget(widget) {}

  ~TPaintedAccessible() override {
    for (const auto& [control, entry] : FChildren) QAccessible::deleteAccessibleInterface(entry.Id);
  }

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Presented().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    const std::vector<TControl*> presented = Presented();
    const auto i = static_cast<std::size_t>(index - own);
    return i < presented.size() ? ChildFor(*presented[i]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (const auto* mine = dynamic_cast<const TControlAccessible*>(child)) {
      const std::vector<TControl*> presented = Presented();
      for (std::size_t i = 0; i < presented.size(); ++i)
        if (presented[i] == mine->Control())
          return QAccessibleWidget::childCount() + static_cast<int>(i);
      return -1;
    }
    return QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Native children lie above everything the window paints.
    if (QAccessibleInterface* native = QAccessibleWidget::childAt(x, y)) return native;
    const std::vector<TControl*> presented = Presented();
    for (auto it = presented.rbegin(); it != presented.rend(); ++it) {
      QAccessibleInterface* c = ChildFor(**it);
      if (c != nullptr && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (TControl* focused = FocusedHere()) return ChildFor(*focused);
    return QAccessibleWidget::focusChild();
  }

  // The interface of a control this window paints; made on first use and
  // kept, so that assistive technology sees one object per control.
  QAccessibleInterface* ChildFor(TControl& control) const {
    auto it = FChildren.find(&control);
    if (it != FChildren.end()) {
      QAccessibleInterface* known = QAccessible::accessibleInterface(it->second.Id);
      if (known != nullptr && it->second.Alive) return known;
      // A control freed and another made at the same address.
      QAccessible::deleteAccessibleInterface(it->second.Id);
      FChildren.erase(it);
    }
    auto* iface = new TControlAccessible(control, *FWidget);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    FChildren[&control] = {id, &control};
    return iface;
  }

 private:
  std::vector<TControl*> Presented() const {
    std::vector<TControl*> out;
    if (FWidget && FWidget->Control() != nullptr) CollectPresented(*FWidget->Control(), out);
    return out;
  }
  TControl* FocusedHere() const {
    if (!FWidget || FWidget->Control() == nullptr) return nullptr;
    TForm* form = FWidget->Control()->ParentForm();
    TControl* focused = form != nullptr ? form->FocusedControl() : nullptr;
    if (focused == nullptr || dynamic_cast<TWinControl*>(focused) != nullptr) return nullptr;
    return focused->HostWindow() == FWidget->Control() ? focused : nullptr;
  }

  struct TEntry {
    QAccessible::Id Id;
    TGuardedPtr<TControl> Alive;
  };
  QPointer<TPaintedWidget> FWidget;
  mutable std::map<TControl*, TEntry> FChildren;
};

TAccessibilityListener gListener;

// Hands an event to the listener a test set, then to Qt, which passes it on
// to the screen reader's bus while one listens.
void Announce(QAccessibleEvent& event) {
  if (gListener) gListener(&event);
  QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
  if (auto* painted = dynamic_cast<TPaintedWidget*>(object)) return new TPaintedAccessible(painted);
  return nullptr;
}

}  // namespace

TAccessibilityListener SetAccessibilityListener(TAccessibilityListener listener) {
  return std::exchange(gListener, std::move(listener));
}

void InstallAccessibility() {
  QAccessible::installFactory(&Factory);
}

void RemoveAccessibility() {
  QAccessible::removeFactory(&Factory);
}

void NotifyAccessibility(TControl& control, TAccessibleChange change) {
  // Changes are rare (a caption, a visited flag, the focus), so they are
  // always reported; without a screen reader Qt drops them at once.
  if (dynamic_cast<TWinControl*>(&control) != nullptr) return;
  if (control.AccessibleInfo().Role == TAccessibleRole::None) return;
  TWinControl* host = control.HostWindow();
  if (host == nullptr || host->Peer() == nullptr) return;
  auto* widget = dynamic_cast<TPaintedWidget*>(static_cast<TQtPeer*>(host->Peer())->Widget());
  if (widget == nullptr) return;
  auto* window = dynamic_cast<TPaintedAccessible*>(QAccessible::queryAccessibleInterface(widget));
  if (window == nullptr) return;
  QAccessibleInterface* iface = window->ChildFor(control);
  switch (change) {
    case TAccessibleChange::Name: {
      QAccessibleEvent e(iface, QAccessible::NameChanged);
      Announce(e);
      break;
    }
    case TAccessibleChange::Description: {
      QAccessibleEvent e(iface, QAccessible::DescriptionChanged);
      Announce(e);
      break;
    }
    case TAccessibleChange::State: {
      QAccessible::State changed;
      changed.disabled = true;
      changed.focusable = true;
      changed.focused = true;
      changed.traversed = true;
      QAccessibleStateChangeEvent e(iface, changed);
      Announce(e);
      break;
    }
    case TAccessibleChange::Focus: {
      QAccessible::State changed;
      changed.focused = true;
      QAccessibleStateChangeEvent state(iface, changed);
      Announce(state);
      QAccessibleEvent e(iface, QAccessible::Focus);
      Announce(e);
      break;
    }
  }
}

}  // namespace vcl::qt
