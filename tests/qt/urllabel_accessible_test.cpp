// What a screen reader sees of the demo form, read through Qt's
// accessibility interfaces as the AT-SPI bridge reads them: every link an
// accessible child of the window, with its role, name, description (the URL
// said once), states and actions; the press action opens the link; changes
// are announced.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/recorded_opens.h"
#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/shellapi.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

using namespace urllabel;
using testing_support::TScopedUrlBase;

namespace {

// One accessibility event as Record saw it. Name is empty when the event carries no interface, and
// Changed is filled only for StateChanged events; other events leave it default-constructed, with
// no state set.
struct TSeenEvent {
  QAccessible::Event Type;
  QString Name;  // of the object the event is about
  QAccessible::State Changed;
};
// Where Record appends. While it is null, Record drops every event. Listen points it at the
// fixture's vector and TearDown resets it, so no event arriving after a test can touch a destroyed
// vector.
std::vector<TSeenEvent>* gSeen = nullptr;

// Copies the event's type and its object's Name into a TSeenEvent. The static_cast is sound only
// because Qt sends StateChanged events as QAccessibleStateChangeEvent objects.
void Record(QAccessibleEvent* event) {
  if (gSeen == nullptr) return;
  QAccessibleInterface* iface = event->accessibleInterface();
  TSeenEvent seen{event->type(), iface != nullptr ? iface->text(QAccessible::Name) : QString(), {}};
  if (event->type() == QAccessible::StateChanged)
    seen.Changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  gSeen->push_back(seen);
}

// Each test gets a fresh form read from links.dfm. TRecordedOpens supplies the `opened` list that
// the press test checks.
class DemoFormAccessible : public ::testing::Test, protected testing_support::TRecordedOpens {
 protected:
  DemoFormAccessible() {
    form.reset(
        dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromFile(EXAMPLES_DIR "/links.dfm", nullptr)));
  }
  // The form is rendered before its window is queried, so the links already have the size they are
  // painted at when their accessible rects are read.
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    vcl::qt::RenderFormToImage(*form);
    window = QAccessible::queryAccessibleInterface(vcl::qt::FormWidget(*form));
    ASSERT_NE(window, nullptr);
  }
  // Undoes Listen only if it ran, leaving the backend's listener untouched in tests that never
  // listened.
  void TearDown() override {
    if (gSeen != nullptr) {
      vcl::qt::SetAccessibilityListener(nullptr);
      gSeen = nullptr;
    }
  }
  // Listens to what the backend announces to the accessibility layer.
  void Listen() {
    gSeen = &seen;
    vcl::qt::SetAccessibilityListener(&Record);
  }
  // Linear scan returning the first child whose Name matches, or nullptr when none does. It asks
  // window->child(i) twice, which relies on the one-object-per-link rule checked in the first
  // test.
  QAccessibleInterface* ChildNamed(const QString& name) const {
    for (int i = 0; i < window->childCount(); ++i)
      if (window->child(i)->text(QAccessible::Name) == name) return window->child(i);
    return nullptr;
  }
  TUrlLabel* Link(const char* name) const {
    return dynamic_cast<TUrlLabel*>(form->FindComponent(name));
  }

  // Declared before form, so it is destroyed after it: the links are gone before the URL base they
  // belong to.
  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form;
  QAccessibleInterface* window = nullptr;
  std::vector<TSeenEvent> seen;
};

}  // namespace

TEST_F(DemoFormAccessible, EveryLinkIsALinkChildOfTheWindow) {
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Links");
  const struct {
    const char* name;
    const char* description;
  } links[] = {
      {"http://www.example.org", "Our home page"},
      {"The same page, under another name", "http://www.example.org"},
      {"mailto:info@example.org", ""},
      {"ftp://ftp.example.org/pub", ""},
      // Cut short on screen, named in full.
      {"http://www.example.org/a/rather/long/path/to/a/page/that/does/not/fit.html", ""},
      {"file:///usr/share/doc", ""},
      {"Picture", "A picture link, http://www.example.org/globe"},
  };
  // ASSERT rather than EXPECT, so the loop below never indexes past the end of the table.
  ASSERT_EQ(window->childCount(), static_cast<int>(std::size(links)));
  for (int i = 0; i < window->childCount(); ++i) {
    QAccessibleInterface* child = window->child(i);
    SCOPED_TRACE(links[i].name);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isValid());
    EXPECT_EQ(child->role(), QAccessible::Link);
    EXPECT_EQ(child->text(QAccessible::Name), links[i].name);
    EXPECT_EQ(child->text(QAccessible::Description), links[i].description);
    EXPECT_EQ(child->parent(), window);
    EXPECT_EQ(window->indexOfChild(child), i);
    // One object per link, however often it is asked for.
    EXPECT_EQ(window->child(i), child);
    const QAccessible::State state = child->state();
    EXPECT_TRUE(state.focusable);
    EXPECT_FALSE(state.focused);
    EXPECT_FALSE(state.traversed);
    EXPECT_FALSE(state.disabled);
    ASSERT_NE(child->actionInterface(), nullptr);
    EXPECT_EQ(child->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::showMenuAction()}));
  }
  // Where a link is on screen, the window finds it.
  const TUrlLabel* mail = Link("Mail");
  // Child 2 is the mailto link, the table's third row, which is the component named Mail.
  const QRect r = window->child(2)->rect();
  EXPECT_EQ(r.size(), QSize(mail->Width(), mail->Height()));
  // Hit-testing the centre of that rect must come back to the same interface object.
  EXPECT_EQ(window->childAt(r.center().x(), r.center().y()), window->child(2));
}

TEST_F(DemoFormAccessible, PressOpensTheLinkAndItIsThenTraversed) {
  QAccessibleInterface* mail = ChildNamed("mailto:info@example.org");
  ASSERT_NE(mail, nullptr);
  mail->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press is carried out once the bus's call has returned.
  EXPECT_TRUE(opened.empty());
  // Runs the queued press. Only after this does `opened` hold the address and the link report
  // traversed.
  QApplication::processEvents();
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:info@example.org"});
  EXPECT_TRUE(mail->state().traversed);
  // Only links to the address opened are.
  EXPECT_FALSE(ChildNamed("http://www.example.org")->state().traversed);
}

TEST_F(DemoFormAccessible, FocusNameAndVisitedChangesAreAnnounced) {
  // Listening starts before SetFocus so the Focus event is recorded, and it must be the last one
  // seen.
  Listen();
  TUrlLabel* home = Link("HomePage");
  home->SetFocus();
  QAccessibleInterface* child = ChildNamed("http://www.example.org");
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->state().focused);
  EXPECT_EQ(window->focusChild(), child);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().Type, QAccessible::Focus);
  EXPECT_EQ(seen.back().Name.toStdString(), "http://www.example.org");

  // Visiting the address marks both links showing it traversed, and says so.
  seen.clear();
  home->setVisited(true);
  // A set keeps one entry per name, so repeated announcements for one link still compare equal.
  // The twin showing the same address must be announced too.
  std::set<std::string> traversed;
  for (const TSeenEvent& e : seen)
    if (e.Type == QAccessible::StateChanged && e.Changed.traversed)
      traversed.insert(e.Name.toStdString());
  EXPECT_EQ(traversed,
            (std::set<std::string>{"http://www.example.org", "The same page, under another name"}));
  EXPECT_TRUE(ChildNamed("The same page, under another name")->state().traversed);

  seen.clear();
  home->setCaption("www.example.net");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].Type, QAccessible::NameChanged);
  EXPECT_EQ(seen[0].Name.toStdString(), "http://www.example.net");
  EXPECT_EQ(seen[1].Type, QAccessible::DescriptionChanged);
  EXPECT_EQ(child->text(QAccessible::Name), "http://www.example.net");
}

// A plain button on a form with no links. Its accessible child wraps the button's own Qt widget
// and keeps Qt's Button role and name. Here nothing is rendered before the query.
TEST(DialogAccessible, ButtonsKeepQtsOwnAccessibility) {
  vcl::TForm form(nullptr);
  form.setCaption("Dialog");
  auto* ok = new vcl::TButton(&form);
  ok->setParent(&form);
  ok->setCaption("OK");
  ok->SetBounds(10, 10, 75, 25);
  QWidget* widget = vcl::qt::FormWidget(form);
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->childCount(), 1);
  QAccessibleInterface* button = window->child(0);
  EXPECT_EQ(button->object(), vcl::qt::ControlWidget(*ok));
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), "OK");
}
