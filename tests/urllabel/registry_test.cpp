// The visited-state registry: attaching, detaching, visited and caption
// changes, reset and saving, with the order of setter calls and repaints.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "support/process_env.h"
#include "support/recording_backend.h"
#include "support/urllabel_support.h"
#include "vcl/dialogs.h"

using namespace urllabel;
using testing_support::CallLog;
using testing_support::Entries;
using testing_support::LoadAs;
using testing_support::reFast;
using testing_support::reLiteral;
using testing_support::TRegistryEngine;
using testing_support::TScopedUrlBase;
using testing_support::TSpyLabel;
using Strings = std::vector<std::string>;

namespace {

// Every case runs on both engines: the indexed one and the reference that
// rescans everything.
class Registry : public ::testing::TestWithParam<TRegistryEngine> {
 protected:
  TSpyLabel* Make(const std::string& tag) { return new TSpyLabel(&owner, &log, tag); }
  TSpyLabel* Loaded(const std::string& tag, const std::string& caption, bool visited) {
    TSpyLabel* l = Make(tag);
    LoadAs(*l, caption, visited);
    return l;
  }
  Strings Visited() const { return Entries(*base->VisitedUrlList()); }
  Strings Others() const { return Entries(*base->OtherUrls()); }

  TScopedUrlBase base{GetParam()};
  CallLog log;
  vcl::TComponent owner{nullptr};
};

}  // namespace

TEST_P(Registry, TwinsEndUpVisitedWhicheverLoadsFirst) {
  for (bool visitedFirst : {true, false}) {
    TScopedUrlBase own(GetParam());
    vcl::TComponent form(nullptr);
    auto* a = new TSpyLabel(&form, nullptr, "a");
    auto* b = new TSpyLabel(&form, nullptr, "b");
    LoadAs(*a, "x.org", visitedFirst);
    LoadAs(*b, "x.org", !visitedFirst);
    EXPECT_TRUE(a->Visited()) << visitedFirst;
    EXPECT_TRUE(b->Visited()) << visitedFirst;
    EXPECT_EQ(Entries(*own->VisitedUrlList()), Strings{"x.org"});
    EXPECT_TRUE(own->OtherUrls()->Count() == 0);
  }
}

TEST_P(Registry, VisitingOneMarksEveryTwinLetterCaseAsideAndRepaintsInWalkOrder) {
  auto* a = Loaded("a", "Site", false);
  auto* b = Loaded("b", "other", false);
  auto* c = Loaded("c", "SITE", false);
  c->setLinkType(ltHttp);  // kinds play no part
  // c's load re-applies its caption: no control shows "SITE" exactly, so the
  // case-blind entry "Site" is dropped and "SITE" listed at the end.
  EXPECT_EQ(Others(), (Strings{"other", "SITE"}));
  log.Clear();
  a->setVisited(true);
  EXPECT_TRUE(c->Visited());
  EXPECT_FALSE(b->Visited());
  // a's change reaches the registry, which repaints a and walks: c is set,
  // its own notification repaints it and walks again.
  EXPECT_EQ(log.entries,
            (Strings{"a.setVisited(1)", "a.Invalidate", "c.setVisited(1)", "c.Invalidate"}));
  EXPECT_EQ(Visited(), Strings{"Site"});
  EXPECT_EQ(Others(), Strings{"other"});
}

TEST_P(Registry, UnvisitingMovesTheAddressToTheEndOfOtherUrls) {
  auto* a = Loaded("a", "one", true);
  auto* b = Loaded("b", "one", false);
  Loaded("c", "two", false);
  ASSERT_TRUE(b->Visited());
  a->setVisited(false);
  EXPECT_FALSE(b->Visited());
  EXPECT_TRUE(Visited().empty());
  EXPECT_EQ(Others(), (Strings{"two", "one"}));
}

TEST_P(Registry, CaptionChangeListsTheOldAddressAfterTheNewOne) {
  auto* a = Loaded("a", "A", false);
  EXPECT_EQ(Others(), Strings{"A"});
  a->setCaption("B");
  EXPECT_EQ(Others(), (Strings{"B", "A"}));
  a->setVisited(true);
  EXPECT_EQ(Visited(), Strings{"B"});
  a->setCaption("C");
  EXPECT_EQ(Visited(), (Strings{"C", "B"}));
}

TEST_P(Registry, CaptionChangeCarriesTheControlsStateToTheNewAddress) {
  auto* visited = Loaded("v", "seen", true);
  auto* twin = Loaded("t", "fresh", false);
  visited->setCaption("fresh");  // a visited control makes "fresh" visited for everyone
  EXPECT_TRUE(twin->Visited());
  auto* other = Loaded("o", "new", false);
  other->setCaption("fresh");  // a not-visited one makes it not visited again
  EXPECT_FALSE(visited->Visited());
  EXPECT_FALSE(twin->Visited());
}

TEST_P(Registry, LoadedReappliesTheCaptionWhichMovesAnUnshownAddressToTheEnd) {
  base->OtherUrls()->Add("first");  // listed by the host, shown by no control
  base->OtherUrls()->Add("second");
  Loaded("a", "first", false);
  EXPECT_EQ(Others(), (Strings{"second", "first"}));
  Loaded("b", "first", false);  // now a shows it exactly: the place stays
  EXPECT_EQ(Others(), (Strings{"second", "first"}));
  auto* c = Make("c");
  c->setCaption("third");  // a run-time control meets the registry through its setter
  EXPECT_EQ(Others(), (Strings{"second", "first", "", "third"}));  // its old, empty caption too
}

TEST_P(Registry, DetachDropsAnAddressOnlyWhenNoControlShowsItExactly) {
  auto* upper = Loaded("u", "Abc", false);
  auto* lower = Loaded("l", "abc", false);  // re-applying drops the case-blind "Abc"
  auto* same = Loaded("s", "Abc", false);
  EXPECT_EQ(Others(), Strings{"abc"});
  delete same;  // "Abc" is still shown exactly by `upper`
  EXPECT_EQ(Others(), Strings{"abc"});
  delete upper;  // the shared entry goes, though `lower` shows "abc"
  EXPECT_TRUE(Others().empty());
  EXPECT_FALSE(lower->Visited());
  base->SetAll();  // the next walk records it again
  EXPECT_EQ(Others(), Strings{"abc"});
  delete lower;
  EXPECT_TRUE(Others().empty());
}

TEST_P(Registry, DetachPrefersOtherUrlsThenVisitedUrlList) {
  auto* a = Loaded("a", "x", true);
  base->OtherUrls()->Add("X");  // a host edit: the address now stands in both lists
  delete a;
  EXPECT_TRUE(Others().empty());
  EXPECT_EQ(Visited(), Strings{"x"});
}

TEST_P(Registry, DetachingAnUnknownControlRaisesAndChangesNothing) {
  Loaded("a", "x", false);
  TUrlLabel stranger(nullptr);
  try {
    base->DetachControl(&stranger);
    FAIL() << "no exception";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message(), "Detaching Control that is not registered?");
  }
  EXPECT_EQ(base->ControlCount(), 1);
  EXPECT_EQ(Others(), Strings{"x"});
}

TEST_P(Registry, EmptyCaptionIsRecordedButWalksPassOverIt) {
  auto* e = Loaded("e", "", false);
  EXPECT_EQ(Others(), Strings{""});
  log.Clear();
  e->setVisited(true);  // no list change, no repaint from the registry
  EXPECT_EQ(Others(), Strings{""});
  EXPECT_TRUE(Visited().empty());
  EXPECT_EQ(log.entries, Strings{"e.setVisited(1)"});
  auto* f = Loaded("f", "x", false);
  f->setCaption("");
  EXPECT_EQ(Others(), (Strings{"", "x"}));
}

TEST_P(Registry, ResetMovesEveryVisitedAddressInOrderAndClearsTheControls) {
  auto* a = Loaded("a", "1", true);
  auto* b = Loaded("b", "2", true);
  auto* c = Loaded("c", "3", true);
  Loaded("d", "4", false);
  log.Clear();
  base->Reset();
  EXPECT_TRUE(Visited().empty());
  EXPECT_EQ(Others(), (Strings{"4", "1", "2", "3"}));
  for (auto* l : {a, b, c}) EXPECT_FALSE(l->Visited());
  EXPECT_EQ(log.entries, (Strings{"a.setVisited(0)", "a.Invalidate", "b.setVisited(0)",
                                  "b.Invalidate", "c.setVisited(0)", "c.Invalidate"}));
}

TEST_P(Registry, DesigningControlsNeverTouchTheRegistry) {
  auto* d = Make("d");
  d->SetDesigning(true);
  LoadAs(*d, "x", true);
  d->setCaption("y");
  d->setVisited(false);
  EXPECT_EQ(base->ControlCount(), 0);
  EXPECT_TRUE(Others().empty() && Visited().empty());
  // Every operation that takes a control returns at once for it.
  base->AttacheControl(d);
  base->VisitedChanged(d);
  base->CaptionChanged(d, "z");
  base->DetachControl(d);
  EXPECT_EQ(base->ControlCount(), 0);
  EXPECT_TRUE(Others().empty() && Visited().empty());
}

TEST_P(Registry, NotAttachedControlsChangeWinsOverTheListedState) {
  auto* a = Loaded("a", "x", true);
  // Streamed in, but its loaded notification never came: not attached.
  auto* c = Make("c");
  c->BeginLoading();
  c->setCaption("x");
  c->setVisited(true);
  c->vcl::TComponent::Loaded();
  ASSERT_FALSE(base->IsAttached(c));
  log.Clear();
  c->setVisited(false);
  // Attaching adopts the listed state first; the caller's value is then
  // written back and wins for every control.
  // (The second call with 1 is the nested attach finding the flag already set.)
  EXPECT_EQ(log.entries,
            (Strings{"c.setVisited(0)", "c.setVisited(1)", "c.setVisited(1)", "c.Invalidate",
                     "c.Invalidate", "a.setVisited(0)", "a.Invalidate"}));
  EXPECT_FALSE(c->Visited());
  EXPECT_FALSE(a->Visited());
  EXPECT_TRUE(base->IsAttached(c));
  EXPECT_TRUE(Visited().empty());
  EXPECT_EQ(Others(), Strings{"x"});
}

TEST_P(Registry, SaveToFileWritesEitherListWithCrLf) {
  Loaded("a", "v1", true);
  Loaded("b", "o1", false);
  Loaded("c", "o2", false);
  const auto dir = std::filesystem::temp_directory_path() / ("urlsave" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto read = testing_support::ReadFile;
  base->SaveToFile(true, (dir / "other.txt").string());
  base->SaveToFile(false, (dir / "visited.txt").string());
  EXPECT_EQ(read(dir / "other.txt"), "o1\r\no2\r\n");
  EXPECT_EQ(read(dir / "visited.txt"), "v1\r\n");
  base->Reset();
  base->SaveToFile(false, (dir / "visited.txt").string());
  EXPECT_EQ(read(dir / "visited.txt"), "");
  std::filesystem::remove_all(dir);
}

TEST_P(Registry, FailedSaveShowsTheMessageRaisesAndKeepsTheOldFile) {
  Loaded("a", "new", false);
  const auto dir = std::filesystem::temp_directory_path() / ("urlfail" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "list.txt";
  { std::ofstream(file, std::ios::binary) << "old\r\n"; }
  chmod(file.c_str(), 0640);
  vcl::TRecordingBackend recorder;
  vcl::TScopedBackend use(recorder);
  const auto shownTexts = [&] {
    Strings texts;
    for (const auto& box : recorder.MessageBoxes) texts.push_back(box.Text);
    recorder.MessageBoxes.clear();
    return texts;
  };

  struct Case {
    std::string path;
  };
  const std::string missing = (dir / "no" / "such" / "folder.txt").string();
  const std::string folder = dir.string();
  for (const auto& [path, reason] : {std::pair{missing, ENOENT}, std::pair{folder, EISDIR}}) {
    try {
      base->SaveToFile(true, path);
      ADD_FAILURE() << "no exception for " << path;
    } catch (const vcl::EInOutError& e) {
      EXPECT_EQ(e.Message(), "SaveFileError");
      EXPECT_EQ(e.ErrorCode(), reason) << path;
    }
    EXPECT_EQ(shownTexts(), Strings{"Could not save to file:" + path});
  }
  // A write that fails half way (here: a file-size limit, which holds for
  // root too): the old file stays as it was and no temporary file is left.
  for (int i = 0; i < 2000; ++i) base->OtherUrls()->Add("address-" + std::to_string(i));
  {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    try {
      base->SaveToFile(true, file.string());
      ADD_FAILURE() << "no exception";
    } catch (const vcl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), EFBIG);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(shownTexts(), Strings{"Could not save to file:" + file.string()});
  }
  EXPECT_EQ(testing_support::ReadFile(file), "old\r\n");
  // A successful save keeps the permissions of the file it replaces.
  base->SaveToFile(true, file.string());
  struct stat st {};
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
  std::filesystem::remove_all(dir);
}

namespace {
// Storage for one spy label that the test owns. Destroying the label leaves
// the memory in place and puts a ghost there: a fresh spy tagged "ghost" that
// shows the same address but never told the registry about it. A registry
// that kept the old pointer then reaches the ghost, which logs every call,
// instead of freed memory.
class TGhostSlot {
 public:
  TGhostSlot() = default;
  TGhostSlot(const TGhostSlot&) = delete;
  TGhostSlot& operator=(const TGhostSlot&) = delete;
  ~TGhostSlot() { FLabel->~TSpyLabel(); }
  TSpyLabel* Make(CallLog* log, const std::string& tag) {
    return FLabel = new (FStorage) TSpyLabel(nullptr, log, tag);
  }
  // Runs the label's destructor, as delete would, and haunts the place.
  TSpyLabel* DestroyAndHaunt(CallLog* log) {
    const std::string caption = FLabel->Caption();
    FLabel->~TSpyLabel();
    FLabel = new (FStorage) TSpyLabel(nullptr, log, "ghost");
    // Given while designing, the caption reaches no registry.
    FLabel->SetDesigning(true);
    FLabel->setCaption(caption);
    FLabel->SetDesigning(false);
    return FLabel;
  }

 private:
  alignas(TSpyLabel) unsigned char FStorage[sizeof(TSpyLabel)];
  TSpyLabel* FLabel = nullptr;
};
}  // namespace

TEST_P(Registry, DestroyedControlsNeverStayReachable) {
  for (bool designing : {true, false}) {
    SCOPED_TRACE(designing ? "flagged as designing after attaching" : "attached");
    TScopedUrlBase own(GetParam());
    CallLog calls;
    TGhostSlot slot;
    TSpyLabel* a = slot.Make(&calls, "a");
    LoadAs(*a, "x", false);
    ASSERT_TRUE(own->IsAttached(a));
    // The detach rules skip a designing control; it must go all the same.
    if (designing) a->SetDesigning(true);
    auto* twin = new TSpyLabel(&owner, &calls, "twin");
    LoadAs(*twin, "x", false);
    TSpyLabel* ghost = slot.DestroyAndHaunt(&calls);
    ASSERT_EQ(static_cast<void*>(ghost), static_cast<void*>(a));
    EXPECT_FALSE(own->IsAttached(ghost));
    EXPECT_EQ(own->ControlCount(), 1);
    EXPECT_TRUE(own->IsAttached(twin));
    if (designing) {
      // The address list is left as detaching a designing control leaves it.
      EXPECT_EQ(Entries(*own->OtherUrls()), Strings{"x"});
    }

    // Everything that walks the controls of the address, or all of them.
    calls.Clear();
    own->SetAll();
    twin->setVisited(true);
    own->Reset();
    twin->setCaption("y");
    twin->setCaption("x");
    own->SetAll();
    EXPECT_TRUE(std::none_of(calls.entries.begin(), calls.entries.end(), [](const std::string& e) {
      return e.rfind("ghost", 0) == 0;
    })) << ::testing::PrintToString(calls.entries);
    EXPECT_TRUE(std::any_of(calls.entries.begin(), calls.entries.end(),
                            [](const std::string& e) { return e == "twin.setVisited(1)"; }));
    delete twin;
  }
  // A control that never met the registry goes quietly, with its picture.
  auto* fresh = new TUrlLabel(nullptr);
  EXPECT_NO_THROW(delete fresh);
}

TEST_P(Registry, AppsSwapAndRestore) {
  EXPECT_EQ(base->GetApp(ltHttp), "");
  EXPECT_EQ(base->SetApp(ltHttp, "/usr/bin/browser"), "");
  const std::string prev = base->SetApp(ltHttp, "/usr/bin/other");
  EXPECT_EQ(prev, "/usr/bin/browser");
  base->SetApp(ltHttp, prev);
  EXPECT_EQ(base->GetApp(ltHttp), "/usr/bin/browser");
  EXPECT_EQ(base->GetApp(ltFtp), "");
}

// A host marks an address visited without a link: the entry moves, spelled
// as listed, and every link showing it turns visited and repaints; an address
// that is visited already or not listed changes nothing.
TEST_P(Registry, VisitAddressMovesAListedAddressAndItsLinks) {
  TSpyLabel* a = Loaded("a", "Example.org", false);
  TSpyLabel* b = Loaded("b", "example.ORG", false);
  Loaded("c", "other.org", false);
  log.Clear();
  base->VisitAddress("EXAMPLE.org");
  EXPECT_TRUE(a->Visited());
  EXPECT_TRUE(b->Visited());
  EXPECT_EQ(Visited(), Strings({"example.ORG"}));
  EXPECT_EQ(Others(), Strings({"other.org"}));
  EXPECT_EQ(log.entries,
            Strings({"a.setVisited(1)", "a.Invalidate", "b.setVisited(1)", "b.Invalidate"}));
  log.Clear();
  base->VisitAddress("example.org");
  base->VisitAddress("unknown.org");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(Visited(), Strings({"example.ORG"}));
  EXPECT_EQ(Others(), Strings({"other.org"}));
}

// The observer hears of an address only once the operation that recorded it
// has returned, when every twin agrees; it may call the registry back.
TEST_P(Registry, ObserverHearsAfterTheOperationAndMayCallBack) {
  struct TObserver : TUrlBaseObserver {
    TUrlBase* Base = nullptr;
    std::vector<TUrlLabel*> Links;
    Strings Heard;
    void AddressVisited(const std::string& a) override {
      std::string flags;
      for (auto* l : Links) flags += l->Visited() ? 'v' : '-';
      Heard.push_back("visited " + a + " " + flags);
    }
    void AddressShown(const std::string& a) override {
      Heard.push_back("shown " + a);
      if (a == "b.org") Base->VisitAddress(a);  // as a stored history would
    }
    void RegistryDestroyed() override { Base = nullptr; }
  } observer;
  observer.Base = &*base;
  base->setObserver(&observer);
  TSpyLabel* a1 = Loaded("a1", "a.org", false);
  TSpyLabel* a2 = Loaded("a2", "A.org", false);
  observer.Links = {a1, a2};
  a2->setVisited(true);
  TSpyLabel* b = Loaded("b", "b.org", false);
  EXPECT_TRUE(b->Visited());
  // The loaded notification's caption call lists b.org anew: heard again.
  EXPECT_EQ(observer.Heard, Strings({"shown a.org", "visited A.org vv", "shown b.org",
                                     "visited b.org vv", "visited b.org vv"}));
  EXPECT_EQ(Visited(), Strings({"A.org", "b.org"}));
  base->setObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, Registry, ::testing::Values(reFast, reLiteral),
                         [](const auto& info) {
                           return std::string(info.param == reFast ? "Fast" : "Literal");
                         });
