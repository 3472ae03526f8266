/*
 * Builds a QMenu from the children of a framework menu item, recursing into submenus, and keeps a
 * flat list that pairs each plain entry's action with its item, so that ItemOf on the top menu can
 * map any chosen action back to its item. Separators become Qt separators, and default entries get
 * a bold font plus a property that IsDefault reads. A menu opened from the keyboard makes its
 * first usable entry active when it shows.
 */
#include "qtmenu.h"

#include <QShowEvent>

#include "qtconvert.h"
#include "vcl/menus.h"

namespace vcl::qt {

namespace {
// The property that marks a default entry on its action.
constexpr const char* DefaultProperty = "vclDefaultEntry";
}  // namespace

TMenuWidget::TMenuWidget(TMenuItem& root, TPopupTrigger trigger, QWidget* parent)
    : QMenu(parent), FFromKeyboard(trigger == TPopupTrigger::Keyboard) {
  for (int i = 0; i < root.Count(); ++i) {
    TMenuItem* item = root.Items(i);
    if (item->IsLine()) {
      addSeparator();
      continue;
    }
    // '&' marks the mnemonic in both worlds, and "&&" is a literal '&'.
    const QString caption = ToQString(item->Caption());
    if (item->Count() > 0) {
      // Submenus are always built as mouse-triggered, so only the top menu preselects an entry on
      // showing.
      auto* sub = new TMenuWidget(*item, TPopupTrigger::Mouse, this);
      sub->setTitle(caption);
      sub->setEnabled(item->Enabled());
      addMenu(sub);
      // The submenu is complete at this point, so copying its pairs lets the top menu's ItemOf
      // find actions at any depth.
      FItems.insert(FItems.end(), sub->FItems.begin(), sub->FItems.end());
      continue;
    }
    QAction* action = addAction(caption);
    action->setEnabled(item->Enabled());
    if (item->Default()) {
      QFont f = action->font();
      f.setBold(true);
      action->setFont(f);
      action->setProperty(DefaultProperty, true);
    }
    FItems.emplace_back(action, item);
  }
}

TMenuItem* TMenuWidget::ItemOf(const QAction* action) const {
  // Linear search: separators, submenu title actions and actions of other menus are not in the
  // list and give nullptr.
  for (const auto& [a, item] : FItems)
    if (a == action) return item;
  return nullptr;
}

bool TMenuWidget::IsDefault(const QAction* action) {
  return action != nullptr && action->property(DefaultProperty).toBool();
}

void TMenuWidget::showEvent(QShowEvent* e) {
  QMenu::showEvent(e);
  // Only a keyboard-opened menu with no entry active yet gets one chosen.
  if (!FFromKeyboard || activeAction() != nullptr) return;
  // The first action that is not a separator and is visible and enabled becomes active; if there
  // is none, nothing is made active.
  for (QAction* a : actions())
    if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
      setActiveAction(a);
      return;
    }
}

}  // namespace vcl::qt
