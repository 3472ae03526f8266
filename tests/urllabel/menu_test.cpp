// The link's context menu: its entries for each MenuItems value, rebuilding,
// the right-button popup at the screen point, and the five commands.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/recording_backend.h"
#include "support/urllabel_support.h"
#include "vcl/clipbrd.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"

using namespace urllabel;
using testing_support::LoadAs;
using testing_support::TScopedUrlBase;
using Strings = std::vector<std::string>;

namespace {

struct ShellRequest {
  std::string file;
  std::optional<std::string> params;
};

// A form at (100, 200) holding a panel at (7, 9) that holds the link at
// (20, 30), so a client point has three offsets to go through.
class LinkMenu : public ::testing::Test {
 protected:
  LinkMenu()
      : use(backend),
        shell([this](std::intptr_t, const std::string&, const std::string& file,
                     const std::string* params, const std::string&, int) {
          requests.push_back({file, params ? std::optional<std::string>(*params) : std::nullopt});
          return vcl::SE_OK;
        }) {
    form->SetBounds(100, 200, 400, 300);
    panel = new vcl::TPanel(form.get());
    panel->setParent(form.get());
    panel->SetBounds(7, 9, 300, 200);
  }
  // A link as the form reader makes it: MenuItems streamed while loading.
  TUrlLabel* Loaded(TLinkMenuItems items = TUrlLabel::DefaultMenuItems,
                    const std::string& caption = "www.example.org") {
    auto* link = new TUrlLabel(form.get());
    link->setParent(panel);
    link->SetBounds(20, 30, 100, 13);
    link->setLinkType(ltHttp);
    link->BeginLoading();
    link->setMenuItems(items);
    link->setCaption(caption);
    link->Loaded();
    return link;
  }
  static Strings Captions(TUrlLabel& link) {
    Strings out;
    const vcl::TMenuItem* root = link.getPopupMenu()->Items();
    for (int i = 0; i < root->Count(); ++i) out.push_back(root->Items(i)->Caption());
    return out;
  }
  static std::vector<vcl::TMenuItem*> Entries(TUrlLabel& link) {
    std::vector<vcl::TMenuItem*> out;
    const vcl::TMenuItem* root = link.getPopupMenu()->Items();
    for (int i = 0; i < root->Count(); ++i) out.push_back(root->Items(i));
    return out;
  }
  // Chooses `caption` from the menu that a right click at (3, 4) pops up.
  void Choose(TUrlLabel& link, const std::string& caption) {
    backend.QueuePopupChoice(caption);
    link.DoMouseDown(vcl::mbRight, {}, 3, 4);
  }

  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use;
  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
  vcl::TPanel* panel = nullptr;
  std::vector<ShellRequest> requests;
  vcl::TScopedShellExecute shell;
};

TEST_F(LinkMenu, EntriesFollowMenuItemsInMenuOrder) {
  const struct {
    TLinkMenuItems items;
    Strings captions;
  } cases[] = {
      {{lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty},
       {"&Open", "Open with...", "Copy Url to clipboard", "-", "&Properties", "-", "&About"}},
      {{}, {"-", "&About"}},
      {{lmnuProperty}, {"-", "&Properties", "-", "&About"}},
      // Open with comes first although its option comes later.
      {{lmnuCopyUrl, lmnuOpenWith}, {"Open with...", "Copy Url to clipboard", "-", "&About"}},
      {{lmnuOpen}, {"&Open", "-", "&About"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.captions));
    TUrlLabel* link = Loaded(c.items);
    EXPECT_EQ(Captions(*link), c.captions);
    for (const vcl::TMenuItem* entry : Entries(*link)) {
      SCOPED_TRACE(entry->Caption());
      // Only "&Open" is drawn bold; a separator has no command, every other entry has.
      EXPECT_EQ(entry->Default(), entry->Caption() == "&Open");
      EXPECT_EQ(entry->OnClick().Assigned(), !entry->IsLine());
      if (!entry->IsLine()) {
        EXPECT_EQ(entry->OnClick().Data(), link);
      }
    }
  }
}

TEST_F(LinkMenu, SameValueKeepsTheEntriesAnyOtherRebuildsAtOnceAlsoWhileLoading) {
  TUrlLabel* link = Loaded();
  const auto before = Entries(*link);
  link->setMenuItems(TUrlLabel::DefaultMenuItems);
  EXPECT_EQ(Entries(*link), before);

  std::vector<vcl::TGuardedPtr<const vcl::TMenuItem>> old(before.begin(), before.end());
  link->setMenuItems({lmnuOpen});
  EXPECT_EQ(Captions(*link), (Strings{"&Open", "-", "&About"}));
  // Removed entries are freed, not kept until the control goes.
  for (const auto& entry : old) EXPECT_FALSE(entry);

  link->BeginLoading();
  link->setMenuItems({lmnuProperty});
  EXPECT_EQ(Captions(*link), (Strings{"-", "&Properties", "-", "&About"}));
  link->Loaded();
  EXPECT_EQ(Captions(*link), (Strings{"-", "&Properties", "-", "&About"}));
}

TEST_F(LinkMenu, RebuildsDoNotPileUpAndHostEntriesGoBackToTheirOwner) {
  TUrlLabel* link = Loaded();
  vcl::TComponent hostOwner(nullptr);
  auto* host = new vcl::TMenuItem(&hostOwner);
  host->setCaption("Host entry");
  link->getPopupMenu()->Items()->Add(host);
  const int owned = link->getPopupMenu()->ComponentCount();

  for (int i = 0; i < 50; ++i)
    link->setMenuItems(i % 2 ? TUrlLabel::DefaultMenuItems : TLinkMenuItems{});
  EXPECT_EQ(Captions(*link).size(), 7u);
  // The menu owns its root item and its current entries, nothing more.
  EXPECT_EQ(link->getPopupMenu()->ComponentCount(), 1 + 7);
  EXPECT_EQ(link->ComponentCount(), 1);
  EXPECT_LE(link->getPopupMenu()->ComponentCount(), owned);
  // The host's entry left the menu but lives on with its owner.
  EXPECT_EQ(host->Parent(), nullptr);
  EXPECT_EQ(hostOwner.ComponentCount(), 1);
}

// The menu is made when first asked for; it must then hold what the
// rebuilds before would have left in it.
TEST_F(LinkMenu, AMenuFirstAskedForLateHoldsWhatTheLastRebuildMade) {
  const struct {
    const char* name;
    std::function<TUrlLabel*()> make;
    Strings captions;
  } cases[] = {
      {"made in code", [&] { return new TUrlLabel(form.get()); }, {}},
      {"made in code, MenuItems written",
       [&] {
         auto* link = new TUrlLabel(form.get());
         link->setMenuItems({lmnuOpen});
         return link;
       },
       {"&Open", "-", "&About"}},
      {"loaded, then MenuItems written",
       [&] {
         TUrlLabel* link = Loaded();
         link->setMenuItems({lmnuProperty});
         return link;
       },
       {"-", "&Properties", "-", "&About"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TUrlLabel* link = c.make();
    EXPECT_EQ(Captions(*link), c.captions);
    EXPECT_EQ(link->getPopupMenu()->Owner(), link);
    EXPECT_TRUE(link->getPopupMenu()->IsSubComponent());
    for (const vcl::TMenuItem* entry : Entries(*link)) {
      if (!entry->IsLine()) {
        EXPECT_EQ(entry->OnClick().Data(), link);
      }
    }
    // Asking again gives the same menu, not one built anew.
    EXPECT_EQ(Entries(*link), Entries(*link));
  }
}

TEST_F(LinkMenu, ControlMadeInCodeAndNeverLoadedShowsNoMenu) {
  auto* link = new TUrlLabel(form.get());
  link->setParent(panel);
  link->setCaption("www.example.org");
  EXPECT_EQ(link->getPopupMenu()->Items()->Count(), 0);
  link->DoMouseDown(vcl::mbRight, {}, 3, 4);
  EXPECT_TRUE(backend.Popups.empty());
  // Writing MenuItems fills the menu, but only Loaded installs the popup.
  link->setMenuItems({lmnuOpen});
  link->DoMouseDown(vcl::mbRight, {}, 3, 4);
  EXPECT_TRUE(backend.Popups.empty());
}

TEST_F(LinkMenu, OnlyTheRightButtonPopsUpAtTheScreenPoint) {
  TUrlLabel* link = Loaded({lmnuOpen});
  link->DoMouseDown(vcl::mbLeft, {}, 3, 4);
  link->DoMouseDown(vcl::mbMiddle, {}, 3, 4);
  EXPECT_TRUE(backend.Popups.empty());
  // Shift keys are not looked at.
  link->DoMouseDown(vcl::mbRight, {vcl::ssShift, vcl::ssCtrl}, 3, 4);
  ASSERT_EQ(backend.Popups.size(), 1u);
  EXPECT_EQ(backend.Popups[0].At, (vcl::TPoint{100 + 7 + 20 + 3, 200 + 9 + 30 + 4}));
  // Under the mouse no entry is active until the mouse moves onto one.
  EXPECT_EQ(backend.Popups[0].Trigger, vcl::TPopupTrigger::Mouse);
  EXPECT_EQ(backend.Popups[0].Captions, (Strings{"&Open", "-", "&About"}));
  // A left press with no menu: no request was made either.
  EXPECT_TRUE(requests.empty());
}

TEST_F(LinkMenu, OpenActivatesTheLinkExactlyOnce) {
  TUrlLabel* link = Loaded();
  int before = 0;
  link->setOnBeforeExecuted(TBeforeExecuteEvent([&](vcl::TObject*, bool&) { ++before; }));
  Choose(*link, "&Open");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "http://www.example.org");
  EXPECT_EQ(before, 1);
  EXPECT_TRUE(link->Visited());
}

TEST_F(LinkMenu, OpenOverridesReachADescendantsClick) {
  struct TCounting : TUrlLabel {
    using TUrlLabel::TUrlLabel;
    void Click() override { ++clicks; }
    int clicks = 0;
  };
  auto* link = new TCounting(form.get());
  link->setParent(panel);
  LoadAs(*link, "www.example.org", false);
  Choose(*link, "&Open");
  EXPECT_EQ(link->clicks, 1);
  EXPECT_TRUE(requests.empty());
}

TEST_F(LinkMenu, OpenWithAndPropertiesShowTheirDialogs) {
  TUrlLabel* link = Loaded();
  Strings captions;
  auto record = [&](vcl::TForm& f) {
    captions.push_back(f.Caption());
    return vcl::mrCancel;
  };
  backend.ModalScript.push_back(record);
  Choose(*link, "Open with...");
  backend.ModalScript.push_back(record);
  Choose(*link, "&Properties");
  EXPECT_EQ(captions, (Strings{"Open Hypertext Transport Protocol (HTTP) with...",
                               "TUrlLabel 1.3 Properties..."}));
  // A cancelled open-with launches nothing.
  EXPECT_TRUE(requests.empty());
}

TEST_F(LinkMenu, AboutShowsTheBoxOwnedByTheApplication) {
  TUrlLabel* link = Loaded({});
  Choose(*link, "&About");
  ASSERT_EQ(backend.MessageBoxes.size(), 1u);
  const vcl::TMessageBoxRequest& box = backend.MessageBoxes[0];
  EXPECT_EQ(box.Owner, vcl::Application->Handle());
  EXPECT_NE(box.Text.find("TUrlLabel"), std::string::npos);
  EXPECT_NE(box.Text.find("1.3"), std::string::npos);
  EXPECT_EQ(box.Buttons, vcl::TMessageButtons::Ok);
  EXPECT_EQ(box.Icon, vcl::TMessageIcon::Information);
}

TEST_F(LinkMenu, CopyPutsTheUrlOnTheClipboard) {
  const std::string longAddress(5000, 'a');
  const struct {
    TLinkType kind;
    std::string customPrefix;
    std::string caption;
    std::string expected;
  } cases[] = {
      {ltHttp, "", "www.example.org/a b", "http://www.example.org/a b"},
      {ltEmail, "", "someone@example.org", "mailto:someone@example.org"},
      {ltCustom, "myapp://", "item/7", "myapp://item/7"},
      {ltCustom, "myapp://", "", "myapp://"},
      {ltCustom, "", "", ""},
      // Only activation limits the length.
      {ltHttp, "", longAddress, "http://" + longAddress},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.substr(0, 40));
    TUrlLabel* link = Loaded();
    link->setLinkType(c.kind);
    link->setCaption(c.caption);
    link->setCustomPrefix(c.customPrefix);
    vcl::Clipboard()->setAsText("before");
    Choose(*link, "Copy Url to clipboard");
    EXPECT_EQ(backend.ClipboardText(), c.expected);
  }
  EXPECT_TRUE(backend.MessageBoxes.empty());
}

TEST_F(LinkMenu, ClipboardFailureIsToldAndGoesNoFurther) {
  TUrlLabel* link = Loaded();
  backend.FailClipboard = true;
  EXPECT_NO_THROW(Choose(*link, "Copy Url to clipboard"));
  ASSERT_EQ(backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(backend.MessageBoxes[0].Text, "Could not write to clipboard");
}

TEST_F(LinkMenu, ACommandMayRebuildTheMenuItRunsFrom) {
  TUrlLabel* link = Loaded();
  const auto entries = Entries(*link);
  std::vector<vcl::TGuardedPtr<const vcl::TMenuItem>> old(entries.begin(), entries.end());
  link->setOnBeforeExecuted(TBeforeExecuteEvent([&](vcl::TObject*, bool& go) {
    link->setMenuItems({lmnuCopyUrl});
    go = false;
  }));
  Choose(*link, "&Open");
  EXPECT_EQ(Captions(*link), (Strings{"Copy Url to clipboard", "-", "&About"}));
  // The entry that ran is freed once its command and the popup are over.
  for (const auto& entry : old) EXPECT_FALSE(entry);
}

TEST_F(LinkMenu, ACommandMayFreeItsLink) {
  TUrlLabel* link = Loaded();
  const vcl::TGuardedPtr<TUrlLabel> alive(link);
  link->setOnBeforeExecuted(TBeforeExecuteEvent([&](vcl::TObject*, bool& go) {
    delete link;
    go = false;
  }));
  Choose(*link, "&Open");
  EXPECT_FALSE(alive);
}

}  // namespace
