// What a screen reader finds around the links, read through Qt's
// accessibility interfaces as the AT-SPI bridge reads them: the dialogs as
// dialogs with every text a sighted user reads, a combo box named by its
// label, page tabs that hold their page, the open context menu with its
// entries, the About box, and the keyboard focus told again once a menu or
// a dialog has gone.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/recorded_opens.h"
#include "support/urllabel_support.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/shellapi.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

using namespace urllabel;
using testing_support::TScopedUrlBase;

namespace {

using TVisit = std::function<void(QAccessibleInterface*)>;

// Every object under `root` (not itself), depth first, as a screen reader's
// flat review walks them. The lists inside combo boxes are left out.
void Walk(QAccessibleInterface* root, const TVisit& visit) {
  // Visits each child before descending into it, so the order is depth first with parents ahead of
  // their contents. Children that come back null are skipped. A child with the List role is still
  // visited itself, but nothing under it is walked.
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* c = root->child(i);
    if (c == nullptr) continue;
    visit(c);
    if (c->role() != QAccessible::List) Walk(c, visit);
  }
}

// Names come back in walk order, and empty names are kept. Because of that, the number of entries
// also counts unnamed objects such as separators.
std::vector<QString> NamesOf(QAccessibleInterface* root, QAccessible::Role role) {
  std::vector<QString> names;
  Walk(root, [&](QAccessibleInterface* c) {
    if (c->role() == role) names.push_back(c->text(QAccessible::Name));
  });
  return names;
}

// The walk always runs over the whole tree, and the null check keeps the first match in
// depth-first order. An empty `name` matches any name, so `Find(tree, QAccessible::PopupMenu)`
// finds any open popup menu.
QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role,
                           const QString& name = {}) {
  QAccessibleInterface* found = nullptr;
  Walk(root, [&](QAccessibleInterface* c) {
    if (found == nullptr && c->role() == role &&
        (name.isEmpty() || c->text(QAccessible::Name) == name))
      found = c;
  });
  return found;
}

// Collects every object that reports the focused state, not just the first one. The tests then
// require exactly one, which catches a stale focus left on another object.
std::vector<QAccessibleInterface*> Focused(QAccessibleInterface* root) {
  std::vector<QAccessibleInterface*> out;
  Walk(root, [&](QAccessibleInterface* c) {
    if (c->state().focused) out.push_back(c);
  });
  return out;
}

// relations(r) yields pairs of object and relation flags. Only pairs whose flags include `r` are
// kept, so passing Label gives the labels of `iface`, and passing Labelled gives what `iface`
// labels.
QList<QAccessibleInterface*> Related(QAccessibleInterface* iface, QAccessible::Relation r) {
  QList<QAccessibleInterface*> out;
  for (const auto& [other, relation] : iface->relations(r))
    if (relation & r) out.append(other);
  return out;
}

// The events the backend hands to Qt's accessibility layer while it lives,
// each with the name of what it is about. (Qt drops them on this platform,
// where no screen reader can listen, and tells nothing of its own widgets.)
struct TEvent {
  // The event type as Qt reports it, for example QAccessible::Focus.
  QAccessible::Event Type;
  // The Name text of the object the event concerns, or an empty string when the event carries no
  // interface.
  QString Name;
};
// The listener lambda captures nothing and reaches the live log only through this pointer. While
// no TEventLog exists, the pointer is null and events are dropped.
std::vector<TEvent>* gEvents = nullptr;

class TEventLog {
 public:
  // The pointer is set before the listener is installed, so the first event already has a log to
  // land in. The listener that was active before is kept so the destructor can put it back.
  TEventLog() {
    gEvents = &Events;
    FPrevious = vcl::qt::SetAccessibilityListener([](QAccessibleEvent* e) {
      if (gEvents == nullptr) return;
      QAccessibleInterface* iface = e->accessibleInterface();
      gEvents->push_back({e->type(), iface ? iface->text(QAccessible::Name) : QString()});
    });
  }
  // Restores the earlier listener first and only then clears the pointer; the listener's own null
  // check covers any event in between.
  ~TEventLog() {
    vcl::qt::SetAccessibilityListener(std::move(FPrevious));
    gEvents = nullptr;
  }
  // Copies are forbidden because the global pointer refers to this object's Events, and a second
  // destructor would restore the listener a second time.
  TEventLog(const TEventLog&) = delete;
  TEventLog& operator=(const TEventLog&) = delete;
  // Names of the objects that took the focus, in order.
  std::vector<QString> FocusNames() const {
    // Only Focus events are kept, in the order they arrived, so back() is the object that took the
    // focus last.
    std::vector<QString> out;
    for (const TEvent& e : Events)
      if (e.Type == QAccessible::Focus) out.push_back(e.Name);
    return out;
  }
  // Left public so tests can clear it just before the step whose events they want to see.
  std::vector<TEvent> Events;

 private:
  // The listener that was installed before this log, handed back when the log is destroyed.
  vcl::qt::TAccessibilityListener FPrevious;
};

constexpr const char* kFormText = R"(object LinkForm: TForm
  Left = 60
  Top = 50
  Caption = 'Links'
  ClientWidth = 300
  ClientHeight = 80
  Font.Height = -14
  Font.Name = 'DejaVu Sans'
  object Home: TUrlLabel
    Left = 10
    Top = 10
    LinkType = ltHttp
    Hint = 'Our home page'
    ShowHint = True
    Caption = 'www.example.org/home?a=1&b=2'
  end
end
)";

// A shown form with one link that has the keyboard focus.
class WindowsAccessible : public ::testing::Test, protected testing_support::TRecordedOpens {
 protected:
  // The form is only read here; SetUp checks that the read succeeded before anything uses it.
  WindowsAccessible() {
    form.reset(dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(kFormText, nullptr)));
  }
  // Renders once before showing the form so the link is sized first. It then activates the window
  // and lets events settle before moving the focus, so SetFocus lands on an active window.
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    vcl::qt::RenderFormToImage(*form);
    form->Show();
    window = vcl::qt::FormWidget(*form);
    window->activateWindow();
    QApplication::processEvents();
    link()->SetFocus();
  }
  // Looks the link up by name on each call rather than caching a pointer.
  TUrlLabel* link() const { return dynamic_cast<TUrlLabel*>(form->FindComponent("Home")); }
  // Opens the link's menu from the keyboard; `inMenu` answers it.
  void MenuKey(const std::function<void(QMenu*)>& inMenu,
               const std::function<void(QWidget*)>& inDialog = {}) {
    // The callback receives each window that opens while the driver lives. The QPointer turns null
    // if the window is deleted during the checks, so the final close only touches a window that
    // still exists and is still visible.
    vcl::qt::TScopedModalDriver driver([&](QWidget* w) {
      // A failed check leaves the window to be closed here.
      QPointer<QWidget> shown = w;
      // Menus always go to `inMenu`. Any other window is handled only when `inDialog` was given,
      // after up to 100 rounds of event processing waiting for it to become active.
      if (auto* menu = qobject_cast<QMenu*>(w)) {
        inMenu(menu);
      } else if (inDialog) {
        // The platform hands the activation over in its own time.
        for (int i = 0; i < 100 && !w->isActiveWindow(); ++i) QApplication::processEvents();
        inDialog(w);
      }
      if (shown && shown->isVisible()) shown->close();
    });
    // The Menu key opens the link's context menu, and the driver's callback runs while that menu
    // is open.
    vcl::qt::SendKey(window, Qt::Key_Menu);
    // What the menu's closing posted runs.
    QApplication::processEvents();
  }
  // Matches the action text exactly, so callers pass "&Properties" or "&About" with the mark where
  // the entry's text has one. If several entries match, the last one wins. If none matches, Return
  // acts on whatever entry is already active.
  static void Choose(QMenu* menu, const char* caption) {
    for (QAction* a : menu->actions())
      if (a->text() == caption) menu->setActiveAction(a);
    vcl::qt::SendKey(menu, Qt::Key_Return);
  }

  // Declared before `form`, so it is destroyed after the form and its links.
  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form;
  QWidget* window = nullptr;
};

}  // namespace

// Everything is recorded inside the callback, because the menu's accessible tree only exists while
// the menu is open; the assertions run after it closes.
TEST_F(WindowsAccessible, TheOpenMenuIsInTheTreeWithItsEntriesAndTheFirstOneActive) {
  struct TEntry {
    QString name;
    QAccessible::Role role;
    QString accelerator;
    bool isDefault;
    bool focused;
  };
  std::vector<TEntry> entries;
  QAccessible::Role menuRole = QAccessible::NoRole;
  bool windowHoldsMenu = false;
  // Taken before the menu opens, so the menu is checked as a new child of this same window object.
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window);
  MenuKey([&](QMenu* menu) {
    // Inside the window of the link it belongs to: the user stays there.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(iface, nullptr);
    // Scans the window's children as well as asking the menu for its parent, so the link is
    // checked in both directions of the tree.
    for (int i = 0; i < tree->childCount(); ++i) windowHoldsMenu |= tree->child(i) == iface;
    EXPECT_EQ(iface->parent(), tree);
    EXPECT_GE(tree->indexOfChild(iface), 0);
    menuRole = iface->role();
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* e = iface->child(i);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->parent(), iface);
      EXPECT_EQ(iface->indexOfChild(e), i);
      entries.push_back({e->text(QAccessible::Name), e->role(), e->text(QAccessible::Accelerator),
                         bool(e->state().defaultButton), bool(e->state().focused)});
    }
    // Opened from the keyboard, the first entry is active straight away; the mouse test expects no
    // active entry instead.
    EXPECT_EQ(iface->focusChild(), iface->child(0));
    // Down moves to the next entry. (Qt tells that itself, but only to a
    // screen reader that listens, which never happens on this platform.)
    vcl::qt::SendKey(menu, Qt::Key_Down);
    // After one Down the focus is expected on the second entry, "Open with...", and no longer on
    // the first.
    ASSERT_NE(iface->focusChild(), nullptr);
    EXPECT_EQ(iface->focusChild()->text(QAccessible::Name), "Open with...");
    EXPECT_TRUE(iface->focusChild()->state().focused);
    EXPECT_FALSE(iface->child(0)->state().focused);
    // Closed inside the callback, so the driver's own close finds the menu already hidden and
    // skips it.
    menu->close();
  });
  EXPECT_TRUE(windowHoldsMenu);
  EXPECT_EQ(menuRole, QAccessible::PopupMenu);
  // Short aliases that keep the expected table readable: one role for entries, one for separator
  // lines.
  const auto Item = QAccessible::MenuItem;
  const auto Line = QAccessible::Separator;
  // Separators have empty names; accelerators are the letters after the '&' marks, and only Open
  // is the default entry.
  const std::vector<TEntry> expected{
      {"Open", Item, "O", true, true},
      {"Open with...", Item, "", false, false},
      {"Copy Url to clipboard", Item, "", false, false},
      {"", Line, "", false, false},
      {"Properties", Item, "P", false, false},
      {"", Line, "", false, false},
      {"About", Item, "A", false, false},
  };
  // Checked before the loop so that indexing `entries` stays within range.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].role, expected[i].role);
    EXPECT_EQ(entries[i].accelerator, expected[i].accelerator);
    EXPECT_EQ(entries[i].isDefault, expected[i].isDefault);
    EXPECT_EQ(entries[i].focused, expected[i].focused);
  }
  // Closed: gone from the tree.
  EXPECT_EQ(Find(tree, QAccessible::PopupMenu), nullptr);
}

// A popup owned by no control has no window to belong to, so its accessible parent is expected to
// be the application object.
TEST(MenuAccessible, AMenuOfNoWindowIsAChildOfTheApplication) {
  vcl::TPopupMenu menu(nullptr);
  auto* item = new vcl::TMenuItem(&menu);
  item->setCaption("&Only");
  menu.Items()->Add(item);
  bool held = false;
  vcl::qt::TScopedModalDriver driver([&](QWidget* w) {
    // The application's accessible interface, expected to list the menu among its children and to
    // be its parent.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    for (int i = 0; i < app->childCount(); ++i) held |= app->child(i) == iface;
    EXPECT_EQ(iface->parent(), app);
    // The caption "&Only" is expected to be read as "Only", with the accelerator mark dropped.
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), "Only");
    w->close();
  });
  // `held` is only set inside the callback, so the check after the popup also fails if the driver
  // never saw the menu.
  menu.Popup(10, 10);
  EXPECT_TRUE(held);
}

TEST_F(WindowsAccessible, AMenuUnderTheMouseOpensWithNoEntryActive) {
  // Starts true, so the test fails if the callback never runs.
  bool anyActive = true;
  vcl::qt::TScopedModalDriver driver([&](QWidget* w) {
    auto* menu = qobject_cast<QMenu*>(w);
    ASSERT_NE(menu, nullptr);
    anyActive = menu->activeAction() != nullptr;
    menu->close();
  });
  // Right-clicks 5 pixels inside the link's top-left corner, opening the menu with the mouse
  // instead of the keyboard.
  vcl::qt::SendMouseClick(*form, link()->Left() + 5, link()->Top() + 5, Qt::RightButton);
  EXPECT_FALSE(anyActive);
}

TEST_F(WindowsAccessible, AfterTheMenuTheFocusedLinkIsToldAgainAndIsTheOnlyFocusedObject) {
  TEventLog log;
  MenuKey([&](QMenu* menu) {
    // Clears the events from opening the menu, so only what happens from Escape onwards is logged.
    log.Events.clear();
    vcl::qt::SendKey(menu, Qt::Key_Escape);
  });
  const QString name = "http://www.example.org/home?a=1&b=2";
  ASSERT_FALSE(log.FocusNames().empty());
  EXPECT_EQ(log.FocusNames().back(), name);
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window);
  // The window itself must not report the focus; only the link inside it may.
  EXPECT_FALSE(tree->state().focused);
  const std::vector<QAccessibleInterface*> focused = Focused(tree);
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_EQ(focused[0]->text(QAccessible::Name), name);
  EXPECT_EQ(tree->focusChild(), focused[0]);

  // The same after a command (here: copying the URL).
  log.Events.clear();
  // A second round, where the menu closes through a chosen command instead of through Escape.
  MenuKey([&](QMenu* menu) { Choose(menu, "Copy Url to clipboard"); });
  ASSERT_FALSE(log.FocusNames().empty());
  EXPECT_EQ(log.FocusNames().back(), name);
}

TEST_F(WindowsAccessible, TheOpenWithDialogIsADialogWithEveryTextAndANamedComboBox) {
  // Set only at the end of the dialog callback, proving the dialog appeared and every check before
  // it was reached.
  bool checked = false;
  MenuKey([&](QMenu* menu) { Choose(menu, "Open with..."); },
          [&](QWidget* w) {
            QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->role(), QAccessible::Dialog);
            EXPECT_EQ(dialog->text(QAccessible::Name),
                      "Open Hypertext Transport Protocol (HTTP) with...");
            EXPECT_TRUE(dialog->state().modal);
            // Labels by their shown text: the '&' of the address stays, the
            // accelerator's mark goes.
            EXPECT_EQ(NamesOf(dialog, QAccessible::StaticText),
                      (std::vector<QString>{"TUrlLabel: www.example.org/home?a=1&b=2",
                                            "Visited:", "No", "Open with:"}));
            EXPECT_EQ(NamesOf(dialog, QAccessible::Graphic), std::vector<QString>{"Globe"});
            // Counts the separator lines, which have no names.
            EXPECT_EQ(NamesOf(dialog, QAccessible::Separator).size(), 2u);
            EXPECT_EQ(NamesOf(dialog, QAccessible::Button),
                      (std::vector<QString>{"Change", "Cancel", "OK"}));

            QAccessibleInterface* combo = Find(dialog, QAccessible::ComboBox);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->text(QAccessible::Name), "Open with");
            EXPECT_EQ(combo->text(QAccessible::Value), "Associated application (Registry)");
            // The relation is checked both ways: the combo box names its label, and the label
            // names the combo box back.
            const QList<QAccessibleInterface*> labels = Related(combo, QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0]->text(QAccessible::Name), "Open with:");
            EXPECT_EQ(Related(labels[0], QAccessible::Labelled),
                      QList<QAccessibleInterface*>{combo});

            // The focus is on OK, the default button.
            const std::vector<QAccessibleInterface*> focused = Focused(dialog);
            ASSERT_EQ(focused.size(), 1u);
            EXPECT_EQ(focused[0]->role(), QAccessible::Button);
            EXPECT_EQ(focused[0]->text(QAccessible::Name), "OK");
            checked = true;
            w->close();
          });
  EXPECT_TRUE(checked);
  // Closing the dialog without OK must leave the recorded opens empty.
  EXPECT_TRUE(opened.empty());
}

TEST_F(WindowsAccessible, ThePropertiesDialogsTabHoldsItsPageWithEveryText) {
  bool checked = false;
  TEventLog log;
  // The Properties entry's text carries its accelerator mark, so Choose needs it spelled with '&'.
  MenuKey([&](QMenu* menu) { Choose(menu, "&Properties"); },
          [&](QWidget* w) {
            QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->role(), QAccessible::Dialog);
            EXPECT_EQ(dialog->text(QAccessible::Name), "TUrlLabel 1.3 Properties...");
            QAccessibleInterface* tabs = Find(dialog, QAccessible::PageTabList);
            ASSERT_NE(tabs, nullptr);
            // One tab, and the page is its only child.
            ASSERT_EQ(tabs->childCount(), 1);
            QAccessibleInterface* tab = tabs->child(0);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->text(QAccessible::Name), "Common");
            EXPECT_TRUE(tab->state().selected);
            ASSERT_EQ(tab->childCount(), 1);
            QAccessibleInterface* page = tab->child(0);
            EXPECT_EQ(page->parent(), tab);
            EXPECT_EQ(tab->indexOfChild(page), 0);
            EXPECT_EQ(NamesOf(page, QAccessible::StaticText),
                      (std::vector<QString>{
                          "www.example.org/home?a=1&b=2 (http://www.example.org/home?a=1&b=2)",
                          "Service:", "Address:", "Visited:", "Open with:",
                          "Hypertext Transport Protocol (HTTP)", "www.example.org/home?a=1&b=2",
                          "Associated Application (Registry)", "No"}));
            EXPECT_EQ(NamesOf(page, QAccessible::Graphic), std::vector<QString>{"Globe"});
            // The page is reached through its tab only.
            EXPECT_EQ(NamesOf(dialog, QAccessible::StaticText).size(), 9u);
            const std::vector<QAccessibleInterface*> focused = Focused(dialog);
            ASSERT_EQ(focused.size(), 1u);
            EXPECT_EQ(focused[0]->text(QAccessible::Name), "OK");
            checked = true;
            // Cleared just before Return presses the default button, so the focus events that
            // follow come only from the dialog closing.
            log.Events.clear();
            vcl::qt::SendKey(w, Qt::Key_Return);
          });
  EXPECT_TRUE(checked);
  // Closed: the link that has the focus is told again.
  ASSERT_FALSE(log.FocusNames().empty());
  EXPECT_EQ(log.FocusNames().back(), "http://www.example.org/home?a=1&b=2");
}

TEST_F(WindowsAccessible, TheAboutBoxIsAnAlertWhoseTextIsReadAndWhoseOkHasTheFocus) {
  bool checked = false;
  MenuKey([&](QMenu* menu) { Choose(menu, "&About"); },
          [&](QWidget* w) {
            ASSERT_NE(qobject_cast<QMessageBox*>(w), nullptr);
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w);
            EXPECT_EQ(box->role(), QAccessible::AlertMessage);
            EXPECT_EQ(box->text(QAccessible::Name), "About TUrlLabel");
            bool textRead = false;
            Walk(box, [&](QAccessibleInterface* c) {
              textRead |= c->role() == QAccessible::StaticText &&
                          c->text(QAccessible::Name).startsWith("TUrlLabel version 1.3");
            });
            EXPECT_TRUE(textRead);
            // The dialog's focus widget must be the OK button itself, not just some button.
            EXPECT_EQ(w->focusWidget(), static_cast<QMessageBox*>(w)->button(QMessageBox::Ok));
            checked = true;
            w->close();
          });
  EXPECT_TRUE(checked);
}

TEST(PageTabsAccessible, OnlyTheShownPageIsReachableThroughItsTab) {
  // The form is never shown; its accessible tree is still read through its widget.
  vcl::TForm form(nullptr);
  form.setCaption("Pages");
  form.SetBounds(0, 0, 300, 200);
  auto* pages = new vcl::TPageControl(&form);
  pages->setParent(&form);
  pages->SetBounds(5, 5, 290, 190);
  // The '&' in "&First" is expected to be absent from the tab's accessible name.
  const char* captions[] = {"&First", "Second"};
  for (const char* caption : captions) {
    auto* sheet = new vcl::TTabSheet(pages);
    sheet->setPageControl(pages);
    sheet->setCaption(caption);
    auto* label = new vcl::TLabel(sheet);
    label->setParent(sheet);
    label->setCaption(std::string(caption) + " page");
    label->SetBounds(10, 10, 100, 13);
  }
  pages->setActivePageIndex(0);
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(vcl::qt::FormWidget(form));
  QAccessibleInterface* tabs = Find(tree, QAccessible::PageTabList);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->childCount(), 2);
  EXPECT_EQ(NamesOf(tabs, QAccessible::PageTab), (std::vector<QString>{"First", "Second"}));
  for (int shown : {0, 1}) {
    SCOPED_TRACE(shown);
    pages->setActivePageIndex(shown);
    // Only the label on the shown page appears anywhere in the window's tree.
    EXPECT_EQ(NamesOf(tree, QAccessible::StaticText),
              std::vector<QString>{shown == 0 ? "First page" : "Second page"});
    EXPECT_TRUE(tabs->child(shown)->state().selected);
    // The row, which takes the keyboard focus, is named by the tab chosen.
    EXPECT_EQ(tabs->text(QAccessible::Name), shown == 0 ? "First" : "Second");
    EXPECT_FALSE(tabs->child(1 - shown)->state().selected);
    // The hidden tab has no children, so its page's text cannot be reached.
    EXPECT_EQ(tabs->child(1 - shown)->childCount(), 0);
  }
  // Choosing a tab by its action shows its page.
  tabs->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QApplication::processEvents();
  EXPECT_EQ(pages->ActivePageIndex(), 0);
}

TEST(DialogsInADarkPalette, AreDarkWithLightText) {
  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form(
      dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(kFormText, nullptr)));
  ASSERT_NE(form, nullptr);
  auto* link = dynamic_cast<TUrlLabel*>(form->FindComponent("Home"));
  // The palette in force before the test, put back at the end.
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  const QColor face(0x2b, 0x2b, 0x2b);
  const QColor text(0xee, 0xee, 0xee);
  dark.setColor(QPalette::Window, face);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, text);
  QApplication::setPalette(dark);
  int checked = 0;
  {
    // Scoped so the driver ends before the palette is restored; it runs once for each of the two
    // dialogs.
    vcl::qt::TScopedModalDriver driver([&](QWidget* w) {
      // The dialog as the window shows it, its own widgets included.
      const QImage image = w->grab().toImage();
      // A point near the bottom centre is expected to show the dark window face.
      EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 3), face);
      int light = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) light += image.pixelColor(x, y).lightness() > 200;
      EXPECT_GT(light, 200);
      for (QPushButton* b : w->findChildren<QPushButton*>())
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), text);
      ++checked;
      w->close();
    });
    // Each call opens a modal dialog that the driver checks and closes, which brings `checked` to
    // 2.
    base->MakeOWForm(link);
    base->MakePropForm(link);
  }
  QApplication::setPalette(before);
  EXPECT_EQ(checked, 2);
}

TEST(MenuAccessible, AfterAMenuAFocusedButtonIsToldAgain) {
  vcl::TForm form(nullptr);
  form.setCaption("Buttons");
  form.SetBounds(0, 0, 200, 100);
  auto* ok = new vcl::TButton(&form);
  ok->setParent(&form);
  ok->setCaption("OK");
  ok->SetBounds(10, 10, 75, 25);
  form.setActiveControl(ok);
  form.Show();
  QWidget* window = vcl::qt::FormWidget(form);
  window->activateWindow();
  QApplication::processEvents();
  // A menu of the button's, as a program might give it one.
  vcl::TPopupMenu menu(ok);
  auto* item = new vcl::TMenuItem(&menu);
  item->setCaption("&Only");
  menu.Items()->Add(item);
  // Created after the form is shown and focused, so only events from the menu round are logged.
  TEventLog log;
  {
    vcl::qt::TScopedModalDriver driver([&](QWidget* w) { vcl::qt::SendKey(w, Qt::Key_Escape); });
    menu.PopupFromKeyboard(10, 10);
  }
  QApplication::processEvents();
  // Exactly one focus event, for the button, once the menu has closed and posted events have run.
  EXPECT_EQ(log.FocusNames(), std::vector<QString>{"OK"});
}
