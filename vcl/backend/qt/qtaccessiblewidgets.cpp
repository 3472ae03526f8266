// Windowed controls whose Qt widgets do not tell enough by themselves: a
// combo box is named by the label in front of it (Qt names it by its value
// on this platform), and a page control's tabs hold their pages.

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <vector>

#include "qtaccessible.h"
#include "qtconvert.h"
#include "qtwindows.h"
#include "vcl/comctrls.h"
#include "vcl/sysutils.h"

namespace vcl::qt {

namespace {

using TRelations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// ---- combo boxes -------------------------------------------------------------------

// What Qt tells of a combo box (its list and its edit field as children,
// showing the list as its action), with the label's text as name, the
// shown text as value, and the label as its "labelled by" relation.
class TComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit TComboBoxAccessible(TComboBoxWidget* widget)
      : QAccessibleWidget(widget, QAccessible::ComboBox), FWidget(widget) {}

  int childCount() const override { return Box() == nullptr ? 0 : Box()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    QComboBox* box = Box();
    if (box == nullptr) return nullptr;
    if (index == 0) return QAccessible::queryAccessibleInterface(box->view());
    if (index == 1 && box->isEditable())
      return QAccessible::queryAccessibleInterface(box->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    QComboBox* box = Box();
    if (box == nullptr || child == nullptr) return -1;
    if (child->object() == box->view()) return 0;
    if (box->isEditable() && child->object() == box->lineEdit()) return 1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QComboBox* box = Box();
    if (box == nullptr || !box->isEditable()) return nullptr;
    QAccessibleInterface* edit = child(1);
    return edit != nullptr && edit->rect().contains(x, y) ? edit : nullptr;
  }
  // The edit field stands in for the box that is its focus proxy.
  QAccessibleInterface* focusChild() const override {
    return Box() != nullptr && Box()->isEditable() ? child(1) : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    QComboBox* box = Box();
    if (box == nullptr) return {};
    if (t == QAccessible::Value) return Value();
    if (t == QAccessible::Name) {
      if (!box->accessibleName().isEmpty()) return box->accessibleName();
      if (TWinControl* control = FWidget->Control()) {
        const std::string labelled = LabelledName(*control);
        if (!labelled.empty()) return ToQString(labelled);
      }
      // Unlabelled: the value is all there is to say.
      return Value();
    }
    return QAccessibleWidget::text(t);
  }
  TRelations relations(QAccessible::Relation match) const override {
    TRelations out = QAccessibleWidget::relations(match);
    TWinControl* control = FWidget ? FWidget->Control() : nullptr;
    if (control != nullptr && (match & QAccessible::Label))
      for (QAccessibleInterface* label : LabelsOf(*control))
        out.append({label, QAccessible::Label});
    return out;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    QComboBox* box = Box();
    if (box == nullptr || (name != showMenuAction() && name != pressAction())) return;
    if (box->view()->isVisible())
      box->hidePopup();
    else
      box->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* Box() const { return FWidget.data(); }
  QString Value() const {
    QComboBox* box = Box();
    return box->isEditable() ? box->lineEdit()->text() : box->currentText();
  }
  QPointer<TComboBoxWidget> FWidget;
};

// ---- page controls -----------------------------------------------------------------

QTabBar* TabsOf(const TPageControl* pages) {
  auto* widget =
      pages != nullptr && pages->Peer() != nullptr
          ? dynamic_cast<TPageControlWidget*>(static_cast<TQtPeer*>(pages->Peer())->Widget())
          : nullptr;
  return widget != nullptr ? widget->Tabs() : nullptr;
}

TPageControl* PagesOf(const QTabBar* tabs) {
  auto* widget =
      tabs != nullptr ? dynamic_cast<TPageControlWidget*>(tabs->parentWidget()) : nullptr;
  return widget != nullptr ? static_cast<TPageControl*>(widget->Control()) : nullptr;
}

// One tab: a page tab named by its caption, selected while its page shows,
// holding that page's window while it shows (the pages behind it cannot be
// reached until their tab is chosen).
class TPageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TPageTabAccessible(QTabBar* tabs, int index) : FTabs(tabs), FIndex(index) {}

  bool isValid() const override { return FTabs && FIndex < FTabs->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FTabs ? FTabs->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return FTabs ? QAccessible::queryAccessibleInterface(FTabs.data()) : nullptr;
  }
  int childCount() const override { return Page() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    QWidget* page = index == 0 ? Page() : nullptr;
    return page != nullptr ? QAccessible::queryAccessibleInterface(page) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    QWidget* page = Page();
    return page != nullptr && child != nullptr && child->object() == page ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* page = child(0);
    return page != nullptr && page->rect().contains(x, y) ? page : nullptr;
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    return ToQString(StripAccelerator(ToStd(FTabs->tabText(FIndex))));
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = FTabs->tabRect(FIndex);
    return QRect(FTabs->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const bool current = FTabs->currentIndex() == FIndex;
    s.selectable = true;
    s.selected = current;
    s.focusable = true;
    s.focused = current && FTabs->hasFocus();
    s.disabled = !FTabs->isTabEnabled(FIndex);
    s.invisible = !FTabs->isVisible();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override {
    return isValid() && FTabs->isTabEnabled(FIndex) ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    // Not inside the bus's call: choosing a page shows and hides windows.
    QPointer<QTabBar> tabs = FTabs;
    const int index = FIndex;
    QTimer::singleShot(0, tabs, [tabs, index] {
      if (tabs && index < tabs->count()) tabs->setCurrentIndex(index);
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // The window of the page behind this tab, while it is the page shown.
  QWidget* Page() const {
    if (!isValid() || FTabs->currentIndex() != FIndex) return nullptr;
    TPageControl* pages = PagesOf(FTabs);
    if (pages == nullptr || FIndex >= pages->PageCount()) return nullptr;
    TTabSheet* sheet = pages->Pages(FIndex);
    if (!sheet->Visible() || sheet->Peer() == nullptr) return nullptr;
    return static_cast<TQtPeer*>(sheet->Peer())->Widget();
  }

  QPointer<QTabBar> FTabs;
  int FIndex;
};

// The row of tabs: a page tab list with one page tab for each page (Qt's
// own would show the tabs alone, and its scroll buttons).
class TPageTabsAccessible : public QAccessibleWidget {
 public:
  explicit TPageTabsAccessible(QTabBar* tabs)
      : QAccessibleWidget(tabs, QAccessible::PageTabList), FTabs(tabs) {}
  ~TPageTabsAccessible() override {
    for (QAccessible::Id id : FIds) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return FTabs ? FTabs->count() : 0; }
  QAccessibleInterface* child(int index) const override {
    if (!FTabs || index < 0 || index >= FTabs->count()) return nullptr;
    while (static_cast<int>(FIds.size()) <= index) {
      auto* tab = new TPageTabAccessible(FTabs, static_cast<int>(FIds.size()));
      FIds.push_back(QAccessible::registerAccessibleInterface(tab));
    }
    return QAccessible::accessibleInterface(FIds[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < FIds.size(); ++i)
      if (QAccessible::accessibleInterface(FIds[i]) == child)
        return static_cast<int>(i) < childCount() ? static_cast<int>(i) : -1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (!FTabs) return nullptr;
    const int index = FTabs->tabAt(FTabs->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return FTabs && FTabs->hasFocus() ? child(FTabs->currentIndex()) : nullptr;
  }
  // Named by the tab chosen, as Qt names a row of tabs: the row takes the
  // keyboard focus, and a screen reader says where it landed.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && FTabs && FTabs->currentIndex() >= 0)
      return ToQString(StripAccelerator(ToStd(FTabs->tabText(FTabs->currentIndex()))));
    return QAccessibleWidget::text(t);
  }
  // The chosen tab is the one focused object.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (focusChild() != nullptr) s.focused = false;
    return s;
  }

 private:
  QPointer<QTabBar> FTabs;
  // One object per tab position, made on first use.
  mutable std::vector<QAccessible::Id> FIds;
};

}  // namespace

QAccessibleInterface* NewComboBoxAccessible(TComboBoxWidget* widget) {
  return new TComboBoxAccessible(widget);
}

QAccessibleInterface* NewPageTabsAccessible(QTabBar* tabs) {
  return new TPageTabsAccessible(tabs);
}

QAccessibleInterface* PageTabOf(const TTabSheet& sheet) {
  QTabBar* tabs = TabsOf(sheet.PageControl());
  const int index = sheet.PageIndex();
  if (tabs == nullptr || index < 0) return nullptr;
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tabs);
  return row != nullptr ? row->child(index) : nullptr;
}

}  // namespace vcl::qt
