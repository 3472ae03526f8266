// A link for keyboard users and screen readers, on the recording backend:
// keys on a focused link, what it tells assistive technology and when, and
// a disabled link that looks and acts disabled.
//
// Headless metrics: a character of a font of height -11 is 6 pixels wide
// and a line 13 pixels high.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/recorded_opens.h"
#include "support/recording_backend.h"
#include "support/urllabel_support.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"
#include "vcl/stdctrls.h"

using namespace urllabel;
using testing_support::LoadAs;
using testing_support::TScopedUrlBase;
using Note = vcl::TRecordingBackend::TAccessibilityNote;
using vcl::TAccessibleChange;

namespace {

class LinkKeys : public ::testing::Test, protected testing_support::TRecordedOpens {
 protected:
  LinkKeys() : use(backend) {
    form->Font()->setHeight(-11);
    link = Link("Home", "www.example.org", 10, 20);
  }
  TUrlLabel* Link(const char* name, const char* caption, int left, int top) {
    auto* l = new TUrlLabel(form.get());
    l->setName(name);
    l->setParent(form.get());
    l->setLinkType(ltHttp);
    l->SetBounds(left, top, 150, 17);
    LoadAs(*l, caption, false);
    return l;
  }
  // The focus frame a link paints: the rectangle its dots cover, as
  // "left,top,right,bottom", or "none".
  static std::string PaintedFrame(TUrlLabel& l) {
    vcl::TRecordingCanvasDevice device;
    vcl::TCanvas canvas(device);
    l.PaintTo(canvas);
    std::optional<vcl::TRect> frame;
    for (const auto& dot : device.CallsOf(vcl::TDrawCall::Kind::Fill)) {
      if (dot.Color != vcl::clWindowText) continue;
      if (!frame) frame = dot.rect;
      frame->Left = std::min(frame->Left, dot.rect.Left);
      frame->Top = std::min(frame->Top, dot.rect.Top);
      frame->Right = std::max(frame->Right, dot.rect.Right);
      frame->Bottom = std::max(frame->Bottom, dot.rect.Bottom);
    }
    if (!frame) return "none";
    return std::to_string(frame->Left) + "," + std::to_string(frame->Top) + "," +
           std::to_string(frame->Right) + "," + std::to_string(frame->Bottom);
  }
  std::vector<Note> NotesOf(const vcl::TControl* c) const {
    std::vector<Note> out;
    for (const Note& n : backend.AccessibilityNotes)
      if (n.Control == c) out.push_back(n);
    return out;
  }

  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use;
  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
  TUrlLabel* link;
};

}  // namespace

TEST_F(LinkKeys, EnterAndSpaceOpenTheFocusedLinkOnceEachOtherKeysPass) {
  auto* ok = new vcl::TButton(form.get());
  ok->setParent(form.get());
  ok->setDefault(true);
  int okClicks = 0;
  ok->setOnClick(vcl::TNotifyEvent([&](vcl::TObject*) { ++okClicks; }));
  std::vector<std::string> events;
  link->setOnBeforeExecuted(
      TBeforeExecuteEvent([&](vcl::TObject*, bool&) { events.push_back("before"); }));
  link->setOnAfterExecuted(
      TAfterExecuteEvent([&](vcl::TObject*, int) { events.push_back("after"); }));

  link->SetFocus();
  const struct {
    vcl::TKeyCode key;
    vcl::TShiftState shift;
    int opens;
  } cases[] = {
      {vcl::VK_RETURN, {}, 1},          {vcl::VK_SPACE, {}, 1},  {vcl::VK_RETURN, {vcl::ssCtrl}, 0},
      {vcl::VK_SPACE, {vcl::ssAlt}, 0}, {vcl::VK_ESCAPE, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    opened.clear();
    events.clear();
    form->KeyPress(c.key, c.shift);
    EXPECT_EQ(opened.size(), static_cast<std::size_t>(c.opens));
    if (c.opens == 1) {
      EXPECT_EQ(opened[0], "http://www.example.org");
      // The same events as a click.
      EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    }
  }
  EXPECT_TRUE(link->Visited());
  // Ctrl+Enter was not the link's: the default button took it.
  EXPECT_EQ(okClicks, 1);
}

TEST_F(LinkKeys, MenuKeyAndShiftF10OpenTheContextMenuUnderTheLink) {
  form->setLeft(100);
  form->setTop(50);
  link->SetFocus();
  const struct {
    vcl::TKeyCode key;
    vcl::TShiftState shift;
  } cases[] = {{vcl::VK_APPS, {}}, {vcl::VK_F10, {vcl::ssShift}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    backend.Popups.clear();
    EXPECT_TRUE(form->KeyPress(c.key, c.shift));
    ASSERT_EQ(backend.Popups.size(), 1u);
    // So that its first entry is active as soon as it shows.
    EXPECT_EQ(backend.Popups[0].Trigger, vcl::TPopupTrigger::Keyboard);
    EXPECT_EQ(backend.Popups[0].Captions,
              (std::vector<std::string>{"&Open", "Open with...", "Copy Url to clipboard", "-",
                                        "&Properties", "-", "&About"}));
    // Inside the link, below its text.
    const vcl::TPoint at = link->ScreenToClient(backend.Popups[0].At);
    EXPECT_EQ(at.X, 4);
    EXPECT_GT(at.Y, 0);
    EXPECT_LE(at.Y, link->Height());
  }
  backend.Popups.clear();
  EXPECT_FALSE(form->KeyPress(vcl::VK_F10, {}));  // F10 alone is not the menu
  EXPECT_TRUE(backend.Popups.empty());

  // The menu's own "&Open" leads to one activation.
  backend.QueuePopupChoice("&Open");
  form->KeyPress(vcl::VK_APPS, {});
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.org"});
}

TEST_F(LinkKeys, FocusFrameGoesRoundTheTextNotTheWholeControl) {
  link->setAutoSize(false);
  link->SetFocus();
  const vcl::TRect r = link->FocusRect();
  // "http://" (7) and the address (15) in 6-pixel characters, 2 apart, from x 4.
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Right, 4 + 7 * 6 + 2 + 15 * 6 + 2);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Bottom, 13 + 3);
  link->setAlias("Home");
  EXPECT_EQ(link->FocusRect().Right, 4 + 4 * 6 + 2);
  // Never outside the control.
  link->setAlias("");
  link->setWidth(30);
  EXPECT_EQ(link->FocusRect().Right, 30);
}

TEST_F(LinkKeys, APictureLinksFrameGoesRoundItsPicture) {
  vcl::TBitmap picture;
  picture.SetSize(50, 20);
  link->setBitmap(&picture);
  link->SetFocus();
  EXPECT_EQ(PaintedFrame(*link), "0,0,50,20");
}

TEST_F(LinkKeys, ALinkOnAPanelThatIsDisabledLosesItsFrameAndItsKeys) {
  auto* panel = new vcl::TPanel(form.get());
  panel->setParent(form.get());
  panel->SetBounds(0, 0, 200, 60);
  link->setParent(panel);
  link->setAutoSize(false);
  link->SetFocus();
  EXPECT_NE(PaintedFrame(*link), "none");
  panel->setEnabled(false);
  EXPECT_EQ(PaintedFrame(*link), "none");
  form->KeyPress(vcl::VK_RETURN, {});
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinkKeys, ScreenReadersHearTheShownTextTheUrlAndTheVisitedState) {
  auto* twin = Link("Twin", "www.example.org", 10, 50);
  auto* other = Link("Other", "www.example.com", 10, 80);
  other->setAlias("Our shop");
  // The designer's hint is the one the link had when it was loaded.
  auto* hinted = new TUrlLabel(form.get());
  hinted->setParent(form.get());
  hinted->setLinkType(ltHttp);
  hinted->setHint("Our home page");
  LoadAs(*hinted, "www.example.org/home", false);
  auto* both = new TUrlLabel(form.get());
  both->setParent(form.get());
  both->setLinkType(ltFtp);
  both->setAlias("Downloads");
  both->setHint("Files to fetch");
  LoadAs(*both, "ftp.example.org", false);
  auto* picture = Link("Picture", "www.example.org/globe", 10, 110);
  vcl::TBitmap globe;
  globe.SetSize(24, 24);
  picture->setBitmap(&globe);
  // The URL is said once: in the name, or else in the description.
  const struct {
    TUrlLabel* link;
    const char* name;
    const char* description;
  } cases[] = {
      {link, "http://www.example.org", ""},
      {other, "Our shop", "http://www.example.com"},
      {hinted, "http://www.example.org/home", "Our home page"},
      {both, "Downloads", "Files to fetch, ftp://ftp.example.org"},
      {picture, "Picture", "http://www.example.org/globe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vcl::TAccessibleInfo info = c.link->AccessibleInfo();
    EXPECT_EQ(info.Role, vcl::TAccessibleRole::Link);
    EXPECT_EQ(info.Name, c.name);
    EXPECT_EQ(info.Description, c.description);
    EXPECT_TRUE(info.Focusable);
    EXPECT_FALSE(info.Focused);
    EXPECT_FALSE(info.Traversed);
    EXPECT_TRUE(info.CanPress);
    EXPECT_TRUE(info.CanShowMenu);
  }
  // A hint the paint puts up (the URL of a link that does not fit) is no
  // designer's hint: the name already says it.
  link->setHint(link->Url());
  EXPECT_EQ(link->AccessibleInfo().Description, "");

  // Opening one link marks its twin visited through the registry: both say so.
  backend.AccessibilityNotes.clear();
  link->DoAccessibleAction(vcl::TAccessibleAction::Press);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(link->AccessibleInfo().Traversed);
  EXPECT_TRUE(twin->AccessibleInfo().Traversed);
  EXPECT_EQ(NotesOf(link), (std::vector<Note>{{link, TAccessibleChange::State}}));
  EXPECT_EQ(NotesOf(twin), (std::vector<Note>{{twin, TAccessibleChange::State}}));
  EXPECT_TRUE(NotesOf(other).empty());

  backend.AccessibilityNotes.clear();
  other->setCaption("www.example.net");
  EXPECT_EQ(NotesOf(other), (std::vector<Note>{{other, TAccessibleChange::Name},
                                               {other, TAccessibleChange::Description}}));
  EXPECT_EQ(other->AccessibleInfo().Description, "http://www.example.net");

  other->SetFocus();
  EXPECT_TRUE(other->AccessibleInfo().Focused);
}

TEST_F(LinkKeys, ADisabledLinkIsGreyTakesNoFocusAndOpensNothing) {
  link->setEnabled(false);
  EXPECT_FALSE(link->CanFocus());
  EXPECT_EQ(link->EffectiveCursor(), vcl::crDefault);

  // Tab passes it by; a click, a right click and the accessible actions do nothing.
  form->KeyPress(vcl::VK_TAB, {});
  EXPECT_EQ(form->FocusedControl(), nullptr);
  link->DoMouseDown(vcl::mbLeft, {}, 5, 5);
  link->DoMouseUp(vcl::mbLeft, {}, 5, 5);
  link->DoMouseDown(vcl::mbRight, {}, 5, 5);
  link->DoAccessibleAction(vcl::TAccessibleAction::Press);
  link->DoAccessibleAction(vcl::TAccessibleAction::ShowMenu);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(backend.Popups.empty());
  const vcl::TAccessibleInfo info = link->AccessibleInfo();
  EXPECT_FALSE(info.Enabled);
  EXPECT_FALSE(info.Focusable);
  EXPECT_FALSE(info.CanPress);

  // Drawn in the desktop's disabled text colour, visited or not.
  for (bool visited : {false, true}) {
    link->setVisited(visited);
    vcl::TRecordingCanvasDevice device;
    vcl::TCanvas canvas(device);
    link->PaintTo(canvas);
    const auto runs = device.CallsOf(vcl::TDrawCall::Kind::Text);
    ASSERT_FALSE(runs.empty());
    for (const auto& run : runs) EXPECT_EQ(run.Color, vcl::clGrayText) << run.text;
  }

  link->setEnabled(true);
  form->KeyPress(vcl::VK_TAB, {});
  EXPECT_EQ(form->FocusedControl(), link);
  EXPECT_EQ(link->EffectiveCursor(), vcl::crHandPoint);
}

TEST_F(LinkKeys, ALinkInTheDesignerTakesNoFocus) {
  link->SetDesigning(true);
  EXPECT_FALSE(link->CanFocus());
  form->KeyPress(vcl::VK_TAB, {});
  EXPECT_EQ(form->FocusedControl(), nullptr);
}
