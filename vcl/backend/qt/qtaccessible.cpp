#include "qtaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "qtconvert.h"
#include "qtmenu.h"
#include "qtwindows.h"
#include "vcl/comctrls.h"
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
    case TAccessibleRole::Separator:
      return QAccessible::Separator;
    case TAccessibleRole::Component:
      // One of the things on a designed form that the designer selects.
      return QAccessible::ListItem;
    case TAccessibleRole::None:
      break;
  }
  return QAccessible::NoRole;
}

bool Designing(const TControl* control) {
  const TForm* form = control != nullptr ? control->ParentForm() : nullptr;
  return form != nullptr && form->IsDesignSurface();
}

TPaintedWidget* PaintedWidgetOf(const TWinControl* control) {
  if (control == nullptr || control->Peer() == nullptr) return nullptr;
  return dynamic_cast<TPaintedWidget*>(static_cast<TQtPeer*>(control->Peer())->Widget());
}

// While a form is designed its buttons and boxes take no input: the window
// they stand on presents them as components, beside its graphic controls.
// Windows that paint (the form, panels) present themselves.
bool PresentedByParent(const TWinControl& control) {
  return control.HandleAllocated() && Designing(&control) && control.Parent() != nullptr &&
         PaintedWidgetOf(&control) == nullptr;
}

// The controls a window presents as children of its own making, in creation
// order: graphic controls that present themselves, and on a designed form
// its buttons and boxes too. Windowed children without a window of their
// own are painted by this one, and so are theirs.
void CollectPresented(const TWinControl& window, std::vector<TControl*>& out) {
  for (int i = 0; i < window.ControlCount(); ++i) {
    TControl* c = window.Controls(i);
    if (!c->Visible()) continue;
    if (auto* win = dynamic_cast<TWinControl*>(c)) {
      if (!win->HandleAllocated()) {
        if (Designing(win)) out.push_back(c);
        CollectPresented(*win, out);
      } else if (PresentedByParent(*win)) {
        out.push_back(c);
      }
      continue;
    }
    if (c->PresentedInfo().Role != TAccessibleRole::None) out.push_back(c);
  }
}

// The window whose accessible object presents `control` as a child of its
// own making; nullptr when the control's platform window presents it.
TWinControl* PresenterOf(const TControl& control) {
  const auto* win = dynamic_cast<const TWinControl*>(&control);
  if (win == nullptr || !win->HandleAllocated()) return control.HostWindow();
  return PresentedByParent(*win) ? win->Parent()->HostWindow() : nullptr;
}

// Every visible graphic control under `window`, whatever paints it.
void CollectGraphic(const TWinControl& window, std::vector<TControl*>& out) {
  for (int i = 0; i < window.ControlCount(); ++i) {
    TControl* c = window.Controls(i);
    if (!c->Visible()) continue;
    if (auto* win = dynamic_cast<TWinControl*>(c))
      CollectGraphic(*win, out);
    else
      out.push_back(c);
  }
}

// The labels, among the graphic controls of the control's form, whose focus
// control it is.
std::vector<TControl*> LabelControlsOf(const TWinControl& control) {
  std::vector<TControl*> labels;
  const TForm* form = control.ParentForm();
  if (form == nullptr) return labels;
  std::vector<TControl*> all;
  CollectGraphic(*form, all);
  for (TControl* c : all)
    if (c->AccessibleInfo().LabelFor == &control) labels.push_back(c);
  return labels;
}

TControl* DesignCurrentIn(const TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    if (c->PresentedInfo().Focused) return c;
    if (auto* win = dynamic_cast<TWinControl*>(c))
      if (TControl* inner = DesignCurrentIn(*win)) return inner;
  }
  return nullptr;
}

// The control with the keyboard focus in a form when no platform widget
// tells of it: a graphic one, or on a designed form the designer's current
// component (unless that is the form itself).
TControl* FocusedGraphic(const TWinControl* control) {
  TForm* form = control != nullptr ? control->ParentForm() : nullptr;
  if (form == nullptr) return nullptr;
  if (form->IsDesignSurface()) return DesignCurrentIn(*form);
  TControl* focused = form->FocusedControl();
  return focused != nullptr && dynamic_cast<TWinControl*>(focused) == nullptr ? focused : nullptr;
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
      QAccessible::Relation match) const override {
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> out;
    const TControl* c = Control();
    if (c == nullptr || !(match & QAccessible::Labelled)) return out;
    // A label: the control it names is labelled by it.
    if (TControl* target = c->PresentedInfo().LabelFor)
      if (QAccessibleInterface* iface = InterfaceOf(*target))
        out.append({iface, QAccessible::Labelled});
    return out;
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
        return ToQString(c->PresentedInfo().Name);
      case QAccessible::Description:
        return ToQString(c->PresentedInfo().Description);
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
    return c != nullptr ? RoleFor(c->PresentedInfo().Role) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const TControl* c = Control();
    if (c == nullptr) {
      s.invalid = true;
      return s;
    }
    const TAccessibleInfo info = c->PresentedInfo();
    s.disabled = !info.Enabled;
    s.focusable = info.Focusable;
    s.focused = info.Focused;
    s.traversed = info.Traversed;
    s.selectable = info.Selectable;
    s.selected = info.Selected;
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
    const TAccessibleInfo info = c->PresentedInfo();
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

// A painted window: its own widget children as Qt presents them (less the
// pages of a page control, which its tabs hold), followed by the graphic
// controls it paints. A form with a dialog frame is a dialog.
class TPaintedAccessible : public QAccessibleWidget {
 public:
  explicit TPaintedAccessible(TPaintedWidget* widget)
      : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client),
        FWidget(widget) {}

  ~TPaintedAccessible() override {
    for (const auto& [control, entry] : FChildren) QAccessible::deleteAccessibleInterface(entry.Id);
  }

  QAccessible::Role role() const override {
    if (DesignedPart()) return RoleFor(TAccessibleRole::Component);
    const auto* form = FWidget ? dynamic_cast<const TForm*>(FWidget->Control()) : nullptr;
    if (form != nullptr && FWidget->isWindow() && form->BorderStyle() == bsDialog)
      return QAccessible::Dialog;
    return QAccessibleWidget::role();
  }
  QString text(QAccessible::Text t) const override {
    const TWinControl* control = FWidget ? FWidget->Control() : nullptr;
    if (control == nullptr || !Designing(control) ||
        (t != QAccessible::Name && t != QAccessible::Description))
      return QAccessibleWidget::text(t);
    const TAccessibleInfo info = control->PresentedInfo();
    // The designed form's window keeps its caption as its name.
    if (t == QAccessible::Name)
      return DesignedPart() ? ToQString(info.Name) : QAccessibleWidget::text(t);
    return ToQString(FWidget->isWindow() ? info.Name + ": " + info.Description : info.Description);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // One object has the focus: the link, not the window that paints it.
    if (FWidget && FocusedGraphic(FWidget->Control()) != nullptr) s.focused = false;
    if (FWidget && FWidget->isWindow()) s.modal = FWidget->windowModality() != Qt::NonModal;
    if (DesignedPart()) {
      const TAccessibleInfo info = FWidget->Control()->PresentedInfo();
      s.selectable = info.Selectable;
      s.selected = info.Selected;
      s.focusable = info.Focusable;
      s.focused = info.Focused;
    }
    return s;
  }
  QAccessibleInterface* parent() const override {
    const auto* sheet = FWidget ? dynamic_cast<const TTabSheet*>(FWidget->Control()) : nullptr;
    if (sheet != nullptr && !Designing(sheet))
      if (QAccessibleInterface* tab = PageTabOf(*sheet)) return tab;
    return QAccessibleWidget::parent();
  }

  int childCount() const override { return static_cast<int>(Native().size() + Presented().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    const std::vector<QWidget*> native = Native();
    const auto i = static_cast<std::size_t>(index);
    if (i < native.size()) return QAccessible::queryAccessibleInterface(native[i]);
    const std::vector<TControl*> presented = Presented();
    return i - native.size() < presented.size() ? ChildFor(*presented[i - native.size()]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const std::vector<QWidget*> native = Native();
    if (const auto* mine = dynamic_cast<const TControlAccessible*>(child)) {
      const std::vector<TControl*> presented = Presented();
      for (std::size_t i = 0; i < presented.size(); ++i)
        if (presented[i] == mine->Control()) return static_cast<int>(native.size() + i);
      return -1;
    }
    for (std::size_t i = 0; i < native.size(); ++i)
      if (native[i] == child->object()) return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Native children lie above everything the window paints.
    for (QWidget* w : Native()) {
      if (!w->isVisible()) continue;
      QAccessibleInterface* c = QAccessible::queryAccessibleInterface(w);
      if (c != nullptr && c->rect().contains(x, y)) return c;
    }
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
  // The child widgets shown as children here: not windows or menus (as Qt
  // leaves them out), and not the pages that a page control's tabs hold;
  // then the popup menus open for the window's controls.
  std::vector<QWidget*> Native() const {
    std::vector<QWidget*> out;
    if (!FWidget) return out;
    for (QObject* o : FWidget->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w == nullptr || w->isWindow() || qobject_cast<QMenu*>(w) != nullptr) continue;
      // The overlay of a form being designed only takes its input; the
      // buttons and boxes there are presented by this window instead.
      if (dynamic_cast<TDesignOverlay*>(w) != nullptr) continue;
      if (Designing(FWidget->Control()) && dynamic_cast<TPaintedWidget*>(w) == nullptr) continue;
      if (auto* painted = dynamic_cast<TPaintedWidget*>(w);
          painted != nullptr && dynamic_cast<TTabSheet*>(painted->Control()) != nullptr)
        continue;
      out.push_back(w);
    }
    if (FWidget->isWindow())
      for (QWidget* menu : OpenMenusOf(FWidget)) out.push_back(menu);
    return out;
  }
  std::vector<TControl*> Presented() const {
    std::vector<TControl*> out;
    if (FWidget && FWidget->Control() != nullptr) CollectPresented(*FWidget->Control(), out);
    return out;
  }
  TControl* FocusedHere() const {
    if (!FWidget) return nullptr;
    TControl* focused = FocusedGraphic(FWidget->Control());
    return focused != nullptr && PresenterOf(*focused) == FWidget->Control() ? focused : nullptr;
  }
  // A panel or page of a designed form: a component like the controls on it.
  bool DesignedPart() const {
    return FWidget && !FWidget->isWindow() && Designing(FWidget->Control());
  }

  struct TEntry {
    QAccessible::Id Id;
    TGuardedPtr<TControl> Alive;
  };
  QPointer<TPaintedWidget> FWidget;
  mutable std::map<TControl*, TEntry> FChildren;
};

TAccessibilityListener gListener;

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (object == qApp && className == QLatin1String("QApplication"))
    return NewApplicationAccessible();
  if (auto* painted = dynamic_cast<TPaintedWidget*>(object)) return new TPaintedAccessible(painted);
  if (auto* combo = dynamic_cast<TComboBoxWidget*>(object)) return NewComboBoxAccessible(combo);
  if (auto* menu = dynamic_cast<TMenuWidget*>(object)) return NewMenuAccessible(menu);
  if (auto* tabs = qobject_cast<QTabBar*>(object);
      tabs != nullptr && dynamic_cast<TPageControlWidget*>(tabs->parentWidget()) != nullptr)
    return NewPageTabsAccessible(tabs);
  return nullptr;
}

}  // namespace

void Announce(QAccessibleEvent& event) {
  if (gListener) gListener(&event);
  QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* InterfaceOf(TControl& control) {
  if (auto* win = dynamic_cast<TWinControl*>(&control);
      win != nullptr && !PresentedByParent(*win)) {
    if (win->Peer() == nullptr) return nullptr;
    return QAccessible::queryAccessibleInterface(static_cast<TQtPeer*>(win->Peer())->Widget());
  }
  if (control.PresentedInfo().Role == TAccessibleRole::None) return nullptr;
  TPaintedWidget* widget = PaintedWidgetOf(PresenterOf(control));
  if (widget == nullptr) return nullptr;
  auto* window = dynamic_cast<TPaintedAccessible*>(QAccessible::queryAccessibleInterface(widget));
  return window != nullptr ? window->ChildFor(control) : nullptr;
}

std::string LabelledName(const TWinControl& control) {
  for (TControl* label : LabelControlsOf(control)) {
    std::string name = label->AccessibleInfo().Name;
    // The colon that ends a caption ("Open with:") is not part of the name.
    while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
    if (!name.empty()) return name;
  }
  return {};
}

QList<QAccessibleInterface*> LabelsOf(const TWinControl& control) {
  QList<QAccessibleInterface*> out;
  for (TControl* label : LabelControlsOf(control))
    if (QAccessibleInterface* iface = InterfaceOf(*label)) out.append(iface);
  return out;
}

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
  // always reported; without a screen reader Qt drops them at once. Platform
  // widgets tell of their own changes, except on a designed form.
  if (dynamic_cast<TWinControl*>(&control) != nullptr && !Designing(&control)) return;
  QAccessibleInterface* iface = InterfaceOf(control);
  if (iface == nullptr) return;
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
      // The designer's current component is also selected.
      changed.selected = Designing(&control);
      QAccessibleStateChangeEvent state(iface, changed);
      Announce(state);
      QAccessibleEvent e(iface, QAccessible::Focus);
      Announce(e);
      break;
    }
  }
}

void AnnounceFocusSoon(QWidget* window, TFocusTold told) {
  // Several reasons may come together (the menu closed, the window came
  // back in front): the focus is told once, as widely as the widest asks.
  static const char* const Pending = "vclFocusAnnouncePending";
  if (window == nullptr) return;
  const int asked = told == TFocusTold::AnyControl ? 2 : 1;
  const int pending = window->property(Pending).toInt();
  window->setProperty(Pending, std::max(pending, asked));
  if (pending != 0) return;
  QPointer<QWidget> target = window;
  QTimer::singleShot(0, window, [target] {
    if (!target) return;
    const bool widgetsToo = target->property(Pending).toInt() == 2;
    target->setProperty(Pending, 0);
    // Not while another window is in front (a command opened one); the
    // window system may not have handed the activation back yet.
    const QWidget* active = QApplication::activeWindow();
    if (!target->isVisible() || (active != nullptr && active != target)) return;
    const TWinControl* control = ControlOf(target);
    if (TControl* focused = FocusedGraphic(control)) {
      NotifyAccessibility(*focused, TAccessibleChange::Focus);
      return;
    }
    QWidget* focus = target->focusWidget();
    if (!widgetsToo || focus == nullptr || focus == target) return;
    QAccessibleEvent e(focus, QAccessible::Focus);
    Announce(e);
  });
}

}  // namespace vcl::qt
