// Activation: a click, its three events, the shell request and its result.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "support/process_env.h"
#include "support/recording_desktop.h"
#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"

using namespace urllabel;
using testing_support::CallLog;
using testing_support::Hex;
using testing_support::LoadAs;
using testing_support::ScopedEnv;
using testing_support::TScopedUrlBase;
using testing_support::TSpyLabel;
using Strings = std::vector<std::string>;

namespace {

// One recorded shell request. params is optional because the stub receives it as a pointer that
// may be null.
struct Request {
  std::string verb, file;
  std::optional<std::string> params;
  std::string dir;
  int show;
};

class Activation : public ::testing::Test {
 protected:
  // The stub copies every request and answers with result, which a test may change before
  // clicking. The default 42 is above 32, so it counts as success.
  Activation()
      : shell([this](std::intptr_t, const std::string& verb, const std::string& file,
                     const std::string* params, const std::string& dir, int show) {
          requests.push_back(
              {verb, file, params ? std::optional<std::string>(*params) : std::nullopt, dir, show});
          log.entries.push_back("shell");
          return result;
        }) {}
  // Sets the http kind before streaming, so the control is attached to the registry with that kind
  // as soon as Loaded runs.
  TSpyLabel* Loaded(const std::string& tag, const std::string& caption, bool visited = false) {
    auto* l = new TSpyLabel(&owner, &log, tag);
    l->setLinkType(ltHttp);
    LoadAs(*l, caption, visited);
    return l;
  }
  // Installs all three handlers. Each one records its sender. The execute handler logs the go flag
  // it receives, which shows what the before handler left. cancelBefore and cancelExecute clear go
  // in the before or the execute handler.
  void Events(TUrlLabel* l, bool cancelBefore = false, bool cancelExecute = false) {
    l->setOnBeforeExecuted(TBeforeExecuteEvent([=, this](vcl::TObject* s, bool& go) {
      senders.push_back(s);
      log.entries.push_back("before");
      if (cancelBefore) go = false;
    }));
    l->setOnExecute(TExecuteEvent([=, this](vcl::TObject* s, bool& go) {
      senders.push_back(s);
      log.entries.push_back(std::string("execute(") + (go ? "1" : "0") + ")");
      if (cancelExecute) go = false;
    }));
    l->setOnAfterExecuted(TAfterExecuteEvent([this](vcl::TObject* s, std::int32_t r) {
      senders.push_back(s);
      log.entries.push_back("after(" + std::to_string(r) + ")");
    }));
  }

  // Members are destroyed in reverse order, so owner frees its spies while log and the scoped
  // registry still exist, and the previous registry is put back last.
  TScopedUrlBase base;
  CallLog log;
  vcl::TComponent owner{nullptr};
  int result = 42;
  std::vector<Request> requests;
  std::vector<vcl::TObject*> senders;
  vcl::TScopedShellExecute shell;
};

}  // namespace

// b is of the ftp kind and is spelled differently, yet it still becomes visited, so twins are
// matched by address text alone and not by link kind.
TEST_F(Activation, SuccessfulClickOpensTheUrlAndMarksEveryTwinVisited) {
  auto* a = Loaded("a", "example.org");
  auto* b = Loaded("b", "EXAMPLE.org");
  b->setLinkType(ltFtp);
  Events(a);
  log.Clear();
  a->Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, "http://example.org");
  EXPECT_FALSE(requests[0].params.has_value());
  // With no application set for the kind, the URL itself is the file: no parameters, "." as the
  // directory and a normal window.
  EXPECT_EQ(requests[0].dir, ".");
  EXPECT_EQ(requests[0].show, vcl::SW_SHOWNORMAL);
  EXPECT_TRUE(a->Visited());
  EXPECT_TRUE(b->Visited());
  EXPECT_EQ(log.entries,
            (Strings{"before", "execute(1)", "shell", "a.setVisited(1)", "a.Invalidate",
                     "b.setVisited(1)", "b.Invalidate", "a.Invalidate", "after(42)",
                     // the click then attaches: the listed state is set once more
                     "a.setVisited(1)"}));
  // Each of the three handlers receives the registry as its sender, never the clicked control.
  EXPECT_EQ(senders, (std::vector<vcl::TObject*>{&*base, &*base, &*base}));
}

// Runs once cancelling in the before handler and once in the execute handler. Each pass starts
// from a control that is not attached and has no entry in the registry.
TEST_F(Activation, CancellingEndsTheActivationButTheClickStillAttaches) {
  for (bool inBefore : {true, false}) {
    auto* l = new TSpyLabel(&owner, &log, "l");
    l->setCaption("");  // run-time control: not attached until something reaches the registry
    base->DetachControl(l);
    base->OtherUrls()->Clear();
    Events(l, inBefore, !inBefore);
    log.Clear();
    requests.clear();
    l->Click();
    EXPECT_TRUE(requests.empty());
    // In the second pass the execute handler first sees go still set, then clears it, so no shell
    // request is made.
    EXPECT_EQ(log.entries, inBefore ? Strings{"before"} : (Strings{"before", "execute(1)"}));
    EXPECT_FALSE(l->Visited());
    EXPECT_TRUE(base->IsAttached(l));
  }
}

// A failing code is passed to the after event unchanged, and the link stays unvisited.
TEST_F(Activation, FailedShellLeavesVisitedAloneAndReportsTheCode) {
  auto* a = Loaded("a", "x");
  Events(a);
  result = vcl::SE_ERR_NOASSOC;
  log.Clear();
  a->Click();
  EXPECT_FALSE(a->Visited());
  EXPECT_EQ(log.entries, (Strings{"before", "execute(1)", "shell", "after(31)"}));
}

// No handlers are installed. An already visited link still calls the shell, but only its own
// visited state is set and it is repainted once, with no registry pass over twins.
TEST_F(Activation, AVisitedLinkIsRepaintedWithoutTellingTheRegistryAgain) {
  auto* a = Loaded("a", "x", true);
  log.Clear();
  a->Click();
  EXPECT_EQ(log.entries, (Strings{"shell", "a.setVisited(1)", "a.Invalidate", "a.setVisited(1)"}));
}

// An application set for another kind is ignored. Once one is set for the link's own kind, it
// becomes the file, and the whole URL, spaces included, is passed as its only parameter.
TEST_F(Activation, ApplicationSetForTheKindGetsTheUrlAsItsOneParameter) {
  auto* a = Loaded("a", "host/path with space");
  base->SetApp(ltFtp, "/usr/bin/ftp-client");  // another kind: no effect
  a->Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "http://host/path with space");
  base->SetApp(ltHttp, "/opt/browser");
  a->Click();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].file, "/opt/browser");
  EXPECT_EQ(requests[1].params, std::optional<std::string>("http://host/path with space"));
}

// While designing, neither Click nor ExecuteMe does anything. While loading, ExecuteMe does
// nothing either. BeginLoading is never followed by Loaded here.
TEST_F(Activation, NothingHappensWhileDesigningOrLoading) {
  auto* d = Loaded("d", "x");
  Events(d);
  d->SetDesigning(true);
  log.Clear();
  d->Click();
  base->ExecuteMe(d);
  d->SetDesigning(false);
  d->BeginLoading();
  base->ExecuteMe(d);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(requests.empty());
}

// An empty caption is not refused: the request is the kind's prefix alone.
TEST_F(Activation, EmptyCaptionOpensTheBarePrefix) {
  auto* a = Loaded("a", "");
  a->setLinkType(ltEmail);
  a->Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "mailto:");
}

// The link belongs to a separately allocated form, not to the fixture's owner. Once the before
// handler deletes the form, activation stops without a shell call or after event, and freeing the
// link has detached it from the registry.
TEST_F(Activation, AHandlerMayFreeTheFormThatHoldsTheLink) {
  auto* form = new vcl::TForm(nullptr);
  auto* l = new TUrlLabel(form);
  l->setCaption("gone");
  bool afterRan = false;
  l->setOnBeforeExecuted(TBeforeExecuteEvent([&](vcl::TObject*, bool&) { delete form; }));
  l->setOnAfterExecuted(TAfterExecuteEvent([&](vcl::TObject*, std::int32_t) { afterRan = true; }));
  l->Click();
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(afterRan);
  EXPECT_EQ(base->ControlCount(), 0);
}

// An exception from the execute handler leaves Click at once, before the shell call and before any
// visited change.
TEST_F(Activation, AnExceptionFromAHandlerLeavesAtOnce) {
  auto* a = Loaded("a", "x");
  a->setOnExecute(TExecuteEvent([](vcl::TObject*, bool&) { throw vcl::Exception("stop"); }));
  EXPECT_THROW(a->Click(), vcl::Exception);
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(a->Visited());
}

// ---- through the real shell request, with a recording desktop handler ------

TEST(ActivationThroughTheOpener, HostileCaptionsReachItAsExactlyOneArgument) {
  // Uses the real shell request with a recording desktop handler from the test data. Each run is
  // logged as its argument count followed by each argument in hex.
  auto& desktop = testing_support::TRecordingDesktop::Get(std::string(TEST_DATA_DIR) + "/opener");
  desktop.Clear();
  TScopedUrlBase base;
  vcl::TComponent owner(nullptr);
  // The directory name includes the process id, so parallel test processes do not share marker
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("opener" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto log = desktop.Log();
  const auto marker = dir / "x";

  // The first and third captions would create the marker file if any part of the URL were run as a
  // shell command. The last caption checks that a 10000-character address still arrives whole.
  const std::string captions[] = {"example.org/$(touch " + marker.string() + ")",
                                  "example.org/a'b\"c", "example.org/a;touch " + marker.string(),
                                  "example.org/with space", std::string(10000, 'a')};
  std::string expected;
  for (const std::string& caption : captions) {
    auto* l = new TUrlLabel(&owner);
    l->setLinkType(ltHttp);
    LoadAs(*l, caption, false);
    std::int32_t code = 0;
    l->setOnAfterExecuted(TAfterExecuteEvent([&](vcl::TObject*, std::int32_t r) { code = r; }));
    l->Click();
    EXPECT_GT(code, 32) << caption.substr(0, 40);
    EXPECT_TRUE(l->Visited());
    // For each caption the handler must see exactly one argument, the prefixed URL as given.
    expected += "argc 1\n" + Hex("http://" + caption) + "\n";
    // Handlers run on their own; one at a time keeps the log in order.
    desktop.WaitForRuns(static_cast<std::size_t>(&caption - captions) + 1);
  }
  // The log must match line for line, and the marker must not exist, which proves no caption was
  // run as a command.
  EXPECT_EQ(testing_support::ReadFile(log), expected);
  EXPECT_FALSE(std::filesystem::exists(marker));

  // A caption with a line break, and a custom link with an empty prefix whose
  // caption would read as an option, are refused: nothing is started.
  std::filesystem::remove(log);
  auto* newline = new TUrlLabel(&owner);
  newline->setLinkType(ltHttp);
  LoadAs(*newline, "example.org/\nfile:///etc/passwd", false);
  auto* dash = new TUrlLabel(&owner);
  dash->setLinkType(ltCustom);
  dash->setCustomPrefix("");
  LoadAs(*dash, "--help", false);
  // Both refusals report a failing code to the after event and leave the link unvisited.
  for (TUrlLabel* l : {newline, dash}) {
    std::int32_t code = 0;
    l->setOnAfterExecuted(TAfterExecuteEvent([&](vcl::TObject*, std::int32_t r) { code = r; }));
    l->Click();
    EXPECT_LE(code, 32);
    EXPECT_FALSE(l->Visited());
  }
  // Gives a handler that was wrongly started time to write its log before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(log));
  std::filesystem::remove_all(dir);
}

// After each activation the registry's report holds the link's name and URL, the application used,
// the result, and a reason that is empty only on success.
TEST(ActivationThroughTheOpener, TheLastActivationKeepsTheDesktopsReasonForTheHost) {
  auto& desktop = testing_support::TRecordingDesktop::Get(std::string(TEST_DATA_DIR) + "/opener");
  desktop.Clear();
  TScopedUrlBase base;
  vcl::TComponent owner(nullptr);
  const auto dir = std::filesystem::temp_directory_path() / ("reason" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string text = (dir / "notes.txt").string();
  std::ofstream(text) << "not a program\n";

  // Each link gets a name, so the report can be matched to it.
  auto make = [&](const char* name, TLinkType kind, const char* caption) {
    auto* l = new TUrlLabel(&owner);
    l->setName(name);
    l->setLinkType(kind);
    LoadAs(*l, caption, false);
    return l;
  };
  const struct {
    TUrlLabel* link;
    std::string app;  // installed for the link's kind for this one activation
    bool opened;
    std::vector<std::string> reasonHas;
  } rows[] = {
      {make("Wais", ltWais, "wais.example.org"), "", false, {"\"wais:\"", "(", ")"}},
      {make("Web", ltHttp, "www.example.org"), text, false, {"notes.txt", "Permission denied"}},
      {make("Missing", ltFtp, "ftp.example.org"),
       (dir / "gone").string(),
       false,
       {"No such file or directory"}},
      {make("Home", ltHttp, "www.example.org/home"), "", true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link->Name());
    // SetApp returns the previous application, which is put back right after the click, so the
    // next row starts from the table it had before.
    const std::string previous = base->SetApp(row.link->LinkType(), row.app);
    TActivationReport seen;
    row.link->setOnAfterExecuted(
        TAfterExecuteEvent([&](vcl::TObject*, std::int32_t) { seen = base->LastActivation(); }));
    row.link->Click();
    base->SetApp(row.link->LinkType(), previous);
    EXPECT_EQ(seen.LinkName, row.link->Name());
    EXPECT_EQ(seen.Url, row.link->Url());
    EXPECT_EQ(seen.Application, row.app);
    EXPECT_EQ(seen.Result > 32, row.opened) << seen.Result;
    EXPECT_EQ(seen.Reason.empty(), row.opened) << seen.Reason;
    for (const std::string& part : row.reasonHas)
      EXPECT_NE(seen.Reason.find(part), std::string::npos) << seen.Reason;
  }
  // Waits for the single successful run (Home), so the handler has finished before the directory
  // is removed.
  desktop.WaitForRuns(1);
  // A cancelled activation leaves the report of the last one that was made.
  TUrlLabel* wais = rows[0].link;
  // Cancelling in the before handler makes no new report, so the one from Home remains.
  wais->setOnBeforeExecuted(TBeforeExecuteEvent([](vcl::TObject*, bool& go) { go = false; }));
  wais->Click();
  EXPECT_EQ(base->LastActivation().LinkName, "Home");
  std::filesystem::remove_all(dir);
}
