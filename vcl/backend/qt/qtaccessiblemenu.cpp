// An open popup menu as assistive technology sees it: while it shows, a
// child of the window whose control it belongs to, or else of the
// application (Qt leaves popups out of both), its entries as menu items with their text, mnemonic,
// enabled state, and the default entry marked as such.

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "qtaccessible.h"
#include "qtconvert.h"
#include "qtmenu.h"
#include "vcl/sysutils.h"

namespace vcl::qt {

namespace {

// One menu entry, reached through the action it stands for. Both pointers are guarded, so once the
// menu or the action is destroyed, isValid turns false and every query answers empty, null or
// invalid. The entry's only possible child is the submenu its action opens.
class TMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TMenuItemAccessible(QMenu* menu, QAction* action) : FMenu(menu), FAction(action) {}

  bool isValid() const override { return FMenu && FAction; }
  // The action itself, so that Qt's cache drops this object with it.
  QObject* object() const override { return FAction.data(); }
  QWindow* window() const override { return FMenu ? FMenu->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return FMenu ? QAccessible::queryAccessibleInterface(FMenu.data()) : nullptr;
  }
  // An entry that opens a submenu has exactly one child, at index 0: the submenu's own accessible
  // object. Every other entry has none.
  int childCount() const override { return SubMenu() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && SubMenu() != nullptr ? QAccessible::queryAccessibleInterface(SubMenu())
                                              : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && SubMenu() != nullptr && child->object() == SubMenu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name:
        // The name is the action's text without its accelerator marking, while the Accelerator
        // text below carries only that letter.
        return ToQString(StripAccelerator(ToStd(FAction->text())));
      case QAccessible::Accelerator:
        // Inside an open menu the letter alone chooses the entry.
        return ToQString(AcceleratorOf(ToStd(FAction->text()))).toUpper();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = FMenu->actionGeometry(FAction);
    return QRect(FMenu->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override {
    return FAction && FAction->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    // A separator reports only whether it shows. It is never focusable, disabled, default or a
    // popup holder.
    s.invisible = !FAction->isVisible() || !FMenu->isVisible();
    if (FAction->isSeparator()) return s;
    s.disabled = !FAction->isEnabled();
    s.focusable = true;
    // Focus and selection both follow the menu's active action, so moving through the menu with
    // the keys moves both together.
    s.focused = FMenu->activeAction() == FAction.data();
    s.selectable = true;
    s.selected = s.focused;
    // The default entry is marked through the button's "default" state, the only state Qt offers
    // for it.
    s.defaultButton = TMenuWidget::IsDefault(FAction);
    s.hasPopup = SubMenu() != nullptr;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override {
    if (!isValid() || FAction->isSeparator() || !FAction->isEnabled()) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    // Chosen as the keyboard chooses it, once the bus's call has returned:
    // the menu closes and its entry's command runs.
    QPointer<QMenu> menu = FMenu;
    QPointer<QAction> action = FAction;
    // The timer is tied to the menu, so it never fires after the menu is gone. The lambda checks
    // again because the menu may have closed, or the action gone, before it runs. Making the
    // action active and sending Return takes the same path a keypress would.
    QTimer::singleShot(0, menu, [menu, action] {
      if (!menu || !action || !menu->isVisible()) return;
      menu->setActiveAction(action);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name != pressAction() || !isValid()) return {};
    // The binding is the lower-case letter, while the Accelerator text gives it in upper case. An
    // entry without a mnemonic has no binding.
    const QString letter = ToQString(AcceleratorOf(ToStd(FAction->text()))).toLower();
    return letter.isEmpty() ? QStringList{} : QStringList{letter};
  }

 private:
  QMenu* SubMenu() const { return FAction ? FAction->menu<QMenu*>() : nullptr; }
  QPointer<QMenu> FMenu;
  QPointer<QAction> FAction;
};

// The menu: one child per action, separators included, in the order Qt
// numbers them in the events it sends about the menu.
class TMenuAccessible : public QAccessibleWidget {
 public:
  explicit TMenuAccessible(TMenuWidget* menu)
      : QAccessibleWidget(menu, QAccessible::PopupMenu), FMenu(menu) {}

  // Separators are counted too, so child indices are the same as positions in QMenu::actions(),
  // the numbering Qt uses in its events.
  int childCount() const override { return FMenu ? static_cast<int>(FMenu->actions().size()) : 0; }
  QAccessibleInterface* child(int index) const override {
    if (!FMenu || index < 0 || index >= childCount()) return nullptr;
    QAction* action = FMenu->actions().at(index);
    // The object Qt already holds for the action is reused, because an item's object() is that
    // action. Otherwise a new one is registered, and Qt's cache then drops it when the action is
    // destroyed.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(action)) return known;
    auto* item = new TMenuItemAccessible(FMenu, action);
    QAccessible::registerAccessibleInterface(item);
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!FMenu || child == nullptr) return -1;
    // An object that is not an action of this menu, or has no object, gives -1 through indexOf.
    return static_cast<int>(FMenu->actions().indexOf(qobject_cast<QAction*>(child->object())));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (!FMenu) return nullptr;
    // The point arrives in global screen coordinates, and actionAt wants coordinates local to the
    // menu.
    QAction* action = FMenu->actionAt(FMenu->mapFromGlobal(QPoint(x, y)));
    return action != nullptr ? child(static_cast<int>(FMenu->actions().indexOf(action))) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!FMenu || FMenu->activeAction() == nullptr) return nullptr;
    return child(static_cast<int>(FMenu->actions().indexOf(FMenu->activeAction())));
  }
  // A submenu's parent is its parent widget. A top-level menu's parent is the window that owns it.
  // A menu with neither belongs to the application, which lists it among its children through
  // OpenMenusOf(nullptr).
  QAccessibleInterface* parent() const override {
    QWidget* owner = FMenu ? FMenu->parentWidget() : nullptr;
    if (owner == nullptr && FMenu) owner = FMenu->OwnerWindow();
    return QAccessible::queryAccessibleInterface(owner != nullptr ? static_cast<QObject*>(owner)
                                                                  : qApp);
  }

 private:
  QPointer<TMenuWidget> FMenu;
};

// The application's children are Qt's own top-level windows first, then each open menu owned by no
// window. With two windows and one such menu, childCount is 3 and child(2) is that menu.
class TApplicationAccessible : public QAccessibleApplication {
 public:
  int childCount() const override {
    return QAccessibleApplication::childCount() + static_cast<int>(OpenMenusOf(nullptr).size());
  }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const std::vector<QWidget*> menus = OpenMenusOf(nullptr);
    // Positions past the windows index into the menus open now. An index beyond both gives
    // nullptr.
    const auto i = static_cast<std::size_t>(index - windows);
    return i < menus.size() ? QAccessible::queryAccessibleInterface(menus[i]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int own = QAccessibleApplication::indexOfChild(child);
    if (own >= 0 || child == nullptr) return own;
    const std::vector<QWidget*> menus = OpenMenusOf(nullptr);
    // Menus are matched by widget, since the accessible object Qt returns for a menu has that menu
    // widget as its object().
    for (std::size_t i = 0; i < menus.size(); ++i)
      if (menus[i] == child->object())
        return QAccessibleApplication::childCount() + static_cast<int>(i);
    return -1;
  }
};

}  // namespace

// Only visible, parentless menus are collected, in the order of QApplication::topLevelWidgets(),
// so a menu's index can shift as others open or close.
std::vector<QWidget*> OpenMenusOf(const QWidget* owner) {
  std::vector<QWidget*> out;
  // A submenu belongs to the entry that opened it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = dynamic_cast<TMenuWidget*>(w); menu != nullptr && menu->isVisible() &&
                                                    menu->parentWidget() == nullptr &&
                                                    menu->OwnerWindow() == owner)
      out.push_back(menu);
  return out;
}

// A new object on each call, one per menu. The caller takes it.
QAccessibleInterface* NewMenuAccessible(TMenuWidget* menu) {
  return new TMenuAccessible(menu);
}

QAccessibleInterface* NewApplicationAccessible() {
  // A new object on each call. Its children are recounted on every query, so it needs no update
  // when menus open or close.
  return new TApplicationAccessible;
}

}  // namespace vcl::qt
