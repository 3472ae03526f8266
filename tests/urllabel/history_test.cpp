// The visited history in a file: what lasts across attaches, the file's
// spelling, bad and torn files, compaction, a file replaced or removed while
// attached, and real processes sharing one file.

#include "urllabel/history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/process_env.h"
#include "support/urllabel_support.h"

using namespace urllabel;
using testing_support::LoadAs;
using testing_support::ReadFile;
using testing_support::TScopedUrlBase;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const std::string kHeader = "#urllabel-history 1\n";

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Polls the history's descriptor, as an event loop would, until `done`.
bool WaitUntil(TUrlHistory& history, const std::function<bool()>& done, int ms = 3000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{history.Handle(), POLLIN, 0};
    if (poll(&p, 1, 50) > 0) history.CheckForChanges();
  }
  return true;
}

// Every test gets a folder of its own, which must hold nothing but what the
// test made when it ends (no temporary file of a compaction), and is removed.
class History : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/urllabel-history-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string()[0] == '.', false)
          << "left behind: " << entry.path();
    fs::remove_all(dir);
  }
  std::string File(const std::string& name = "history") const { return (dir / name).string(); }
  TUrlLabel* Link(const std::string& caption, bool visited = false) {
    auto* l = new TUrlLabel(&owner);
    LoadAs(*l, caption, visited);
    return l;
  }
  THistoryOptions Options(THistoryMode mode = hmPrivate) {
    THistoryOptions o;
    o.Mode = mode;
    o.OnMessage = [this](const std::string& m) { messages.push_back(m); };
    return o;
  }

  fs::path dir;
  Strings messages;
  TScopedUrlBase base;
  vcl::TComponent owner{nullptr};
};

TEST_F(History, VisitsLastAcrossAttachesAndTurnTwinsVisited) {
  {
    TUrlHistory history(*base, File(), Options());
    EXPECT_EQ(ReadFile(File()), kHeader);
    TUrlLabel* a1 = Link("Example.org");
    TUrlLabel* a2 = Link("example.org");
    Link("b.org");
    a1->setVisited(true);
    EXPECT_TRUE(a2->Visited());
    // On disk before anything else happens: a process killed now keeps it.
    EXPECT_EQ(ReadFile(File()), kHeader + "Example.org\n");
  }
  // Another run: a fresh registry whose links were loaded before the history.
  TScopedUrlBase fresh;
  vcl::TComponent form(nullptr);
  auto* x = new TUrlLabel(&form);
  LoadAs(*x, "EXAMPLE.ORG", false);
  auto* y = new TUrlLabel(&form);
  LoadAs(*y, "b.org", false);
  TUrlHistory history(*fresh, File(), Options());
  EXPECT_TRUE(x->Visited());
  EXPECT_FALSE(y->Visited());
  EXPECT_EQ(fresh->VisitedUrlList()->Items(), Strings({"EXAMPLE.ORG"}));
  EXPECT_EQ(fresh->OtherUrls()->Items(), Strings({"b.org"}));
  auto* later = new TUrlLabel(&form);
  LoadAs(*later, "example.org", false);
  EXPECT_TRUE(later->Visited());
  EXPECT_EQ(history.Count(), 1u);
  EXPECT_TRUE(history.Contains("eXample.ORG"));

  // Reset is the process's own; Forget is the file's.
  fresh->Reset();
  EXPECT_FALSE(x->Visited());
  EXPECT_EQ(ReadFile(File()), kHeader + "Example.org\n");
  x->setVisited(true);
  history.Forget();
  EXPECT_EQ(ReadFile(File()), kHeader);
  EXPECT_EQ(history.Count(), 0u);
  EXPECT_TRUE(x->Visited());
  y->setVisited(true);
  EXPECT_EQ(ReadFile(File()), kHeader + "b.org\n");
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(History, AddressesAreEscapedInTheFileAndOnTerminals) {
  struct TCase {
    std::string Address, Line;
  };
  const std::vector<TCase> cases = {
      {"plain.org/a b", "plain.org/a b"},
      {"new\nline\r", "new\\x0Aline\\x0D"},
      {"back\\slash", "back\\\\slash"},
      {"esc\x1b[31mred", "esc\\x1B[31mred"},
      {"c1\xc2\x9b"
       "31m",
       "c1\\xC2\\x9B31m"},
      {"bad\xff\xfeutf", "bad\\xFF\\xFEutf"},
      {"\xc3\xbc\xc3\xb1\xc3\xaf.org", "\xc3\xbc\xc3\xb1\xc3\xaf.org"},
  };
  std::string expected = kHeader;
  {
    TUrlHistory history(*base, File(), Options());
    for (const auto& c : cases) {
      Link(c.Address)->setVisited(true);
      expected += c.Line + "\n";
      EXPECT_EQ(PrintableAddress(c.Address), c.Line);
    }
  }
  EXPECT_EQ(ReadFile(File()), expected);
  TScopedUrlBase fresh;
  TUrlHistory history(*fresh, File(), Options());
  for (const auto& c : cases) EXPECT_TRUE(history.Contains(c.Address)) << c.Line;
  EXPECT_EQ(history.Count(), cases.size());
  EXPECT_TRUE(messages.empty());
}

// Each file is refused with a message that says why; nothing is written, no
// observer stays, and links keep working.
TEST_F(History, FilesThatAreNoHistoryAreRefusedUntouched) {
  struct TCase {
    std::string Name;
    std::function<void(const std::string&)> Make;
    std::string Says;
  };
  const std::vector<TCase> cases = {
      {"binary", [](const std::string& f) { WriteFile(f, std::string("a.org\nb\0c\n", 10)); },
       "is not a list of addresses: line 2 holds a NUL byte"},
      {"not text", [](const std::string& f) { WriteFile(f, "a.org\n\xff\xfe\x01\n"); },
       "line 2 holds bytes that are not UTF-8 text"},
      {"newer", [](const std::string& f) { WriteFile(f, "#urllabel-history 2\nx\n"); },
       "is of another version of this format"},
      {"folder", [](const std::string& f) { fs::create_directory(f); }, "is a folder, not a file"},
      {"fifo", [](const std::string& f) { mkfifo(f.c_str(), 0600); }, "is a FIFO, not a file"},
      {"device", [](const std::string& f) { fs::create_symlink("/dev/null", f); },
       "is a device, not a file"},
      {"huge",
       [](const std::string& f) {
         WriteFile(f, kHeader);
         fs::resize_file(f, std::uintmax_t{300} << 20);
       },
       "holds 300 MiB; a history file may hold at most 256 MiB"},
      {"dangling", [](const std::string& f) { fs::create_symlink("nowhere", f); },
       "is a symbolic link that cannot be followed"},
      {"no folder", [](const std::string&) {}, "cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    const std::string file = c.Name == "no folder" ? File("none/history") : File(c.Name);
    c.Make(file);
    const auto before = fs::symlink_status(file).type();
    const bool small = fs::is_regular_file(fs::symlink_status(file)) && fs::file_size(file) < 4096;
    const std::string bytes = small ? ReadFile(file) : "";
    const auto size = fs::is_regular_file(fs::symlink_status(file)) ? fs::file_size(file) : 0;
    const auto start = std::chrono::steady_clock::now();
    try {
      TUrlHistory history(*base, file, Options());
      ADD_FAILURE() << c.Name << ": attached";
    } catch (const EHistoryError& e) {
      EXPECT_NE(e.Message().find(c.Says), std::string::npos) << c.Name << ": " << e.Message();
      EXPECT_NE(e.Message().find(file), std::string::npos) << c.Name << ": " << e.Message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.Name;
    EXPECT_EQ(base->Observer(), nullptr) << c.Name;
    EXPECT_EQ(fs::symlink_status(file).type(), before) << c.Name;
    if (small) {
      EXPECT_EQ(ReadFile(file), bytes) << c.Name;
    }
    if (size > 0) {
      EXPECT_EQ(fs::file_size(file), size) << c.Name;
    }
    TUrlLabel* link = Link(c.Name + ".org");
    link->setVisited(true);
    EXPECT_EQ(base->VisitedUrlList()->IndexOf(c.Name + ".org"), 0) << c.Name;
    link->setVisited(false);
  }
}

TEST_F(History, UnreadableFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteFile(File(), kHeader + "a.org\n");
  chmod(File().c_str(), 0);
  EXPECT_THROW(TUrlHistory(*base, File(), Options()), EHistoryError);
  chmod(File().c_str(), 0600);
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\n");
}

// Lines that name no address are reported once, with the first one's line,
// and survive a compaction as they were.
TEST_F(History, CorruptLinesAreReportedAndKept) {
  std::string text = kHeader + "a.org\nbad\\q\nx\x01y\nb.org\n";
  for (int i = 0; i < 20; ++i) text += "a.org\n";
  WriteFile(File(), text);
  TUrlLabel* a = Link("a.org");
  TUrlHistory history(*base, File(), Options());
  EXPECT_TRUE(a->Visited());
  EXPECT_EQ(history.Count(), 2u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("has 2 lines that name no address; they are kept as they are (line 3"),
            std::string::npos)
      << messages[0];
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\nbad\\q\nx\x01y\nb.org\n");
}

TEST_F(History, TornLastLineIsIgnoredThenCutOffBeforeTheNextVisit) {
  WriteFile(File(), kHeader + "a.org\nb.or");
  TUrlHistory history(*base, File(), Options());
  EXPECT_TRUE(history.Contains("a.org"));
  EXPECT_FALSE(history.Contains("b.or"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("has no line end (a write cut short); it is ignored"),
            std::string::npos);
  Link("c.org")->setVisited(true);
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\nc.org\n");
}

// The lists as SaveToFile writes them (CR LF, no header, the last line
// maybe without its end) are taken over and rewritten in this format.
TEST_F(History, SavedListsAreTakenOver) {
  WriteFile(File(), "a.org\r\nB.org\r\nA.ORG\r\nc.org");
  TUrlHistory history(*base, File(), Options());
  for (const char* a : {"a.org", "b.org", "C.org"}) EXPECT_TRUE(history.Contains(a)) << a;
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\nB.org\nc.org\n");
  EXPECT_TRUE(messages.empty());
}

TEST_F(History, DuplicatesAreCompactedInFirstStoredOrder) {
  std::string text = kHeader;
  for (int i = 0; i < 10; ++i) text += "z.org\nA.org\na.org\nm.org\n";
  WriteFile(File(), text);
  {
    TUrlHistory history(*base, File(), Options());
    EXPECT_EQ(ReadFile(File()), kHeader + "z.org\nA.org\nm.org\n");
  }
  // A few duplicates are left alone.
  WriteFile(File(), kHeader + "a.org\na.org\nb.org\n");
  TUrlHistory history(*base, File(), Options());
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\na.org\nb.org\n");
}

// A line too long to be an address is passed over without being held: the
// rest of the file is read.
TEST_F(History, OverlongLineIsPassedOver) {
  WriteFile(File(), kHeader + "a.org\n" + std::string(5 << 20, 'x') + "\nb.org\n");
  TUrlHistory history(*base, File(), Options());
  EXPECT_TRUE(history.Contains("a.org"));
  EXPECT_TRUE(history.Contains("b.org"));
  EXPECT_EQ(history.Count(), 2u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("(line 3 holds a line longer than 4 MiB)"), std::string::npos)
      << messages[0];
}

// A write that fails part way leaves no piece of a line behind; the history
// stops storing and says why, and the link is visited all the same.
TEST_F(History, FailedWriteLeavesNoPieceOfALine) {
  WriteFile(File(), kHeader + "a.org\n");
  TUrlHistory history(*base, File(), Options());
  const std::string before = ReadFile(File());
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = before.size() + 5;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  TUrlLabel* link = Link("a-rather-long-address.org");
  link->setVisited(true);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(link->Visited());
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_FALSE(history.Storing());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("could not be written: File too large; visits are no longer stored"),
            std::string::npos)
      << messages[0];
}

// Private mode: the next visit follows the file that the name holds now.
TEST_F(History, VisitsFollowAFileReplacedOrRemoved) {
  WriteFile(File(), kHeader + "a.org\n");
  TUrlHistory history(*base, File(), Options());
  WriteFile(File("other"), kHeader + "z.org\n");
  fs::rename(File("other"), File());
  Link("b.org")->setVisited(true);
  EXPECT_EQ(ReadFile(File()), kHeader + "z.org\nb.org\n");
  fs::remove(File());
  Link("c.org")->setVisited(true);
  EXPECT_EQ(ReadFile(File()), kHeader + "c.org\n");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("was removed; a new one was started"), std::string::npos);
  EXPECT_TRUE(history.Storing());
}

// ---------------------------------------------------------------- processes

TEST_F(History, TwoProcessesSeeEachOthersVisits) {
  TUrlLabel* p = Link("p.org");
  TUrlHistory history(*base, File(), Options(hmShared));
  testing_support::TChildProcess shared(HISTORY_PEER_PATH, {File(), "--shared"});
  testing_support::TChildProcess privately(HISTORY_PEER_PATH, {File()});
  EXPECT_EQ(privately.Ask("show r.org"), "not visited");
  EXPECT_EQ(shared.Ask("visit p.org"), "ok");
  EXPECT_TRUE(WaitUntil(history, [&] { return p->Visited(); }));
  Link("q.org")->setVisited(true);
  EXPECT_EQ(shared.Ask("wait q.org 3000").substr(0, 4), "seen");
  // A private process reads the file once, when it attaches.
  Link("r.org")->setVisited(true);
  EXPECT_EQ(privately.Ask("wait r.org 200"), "timeout");
  EXPECT_EQ(shared.Ask("count"), "count 3");
  EXPECT_EQ(shared.Finish(), 0);
  EXPECT_EQ(privately.Finish(), 0);
  EXPECT_EQ(ReadFile(File()), kHeader + "p.org\nq.org\nr.org\n");
}

// Eight processes visit at once, some addresses all of them: each address
// stands in the file once, whole.
TEST_F(History, EightProcessesLoseAndDuplicateNothing) {
  constexpr int kWriters = 8, kVisits = 250, kCommon = 100;
  std::vector<std::unique_ptr<testing_support::TChildProcess>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(std::make_unique<testing_support::TChildProcess>(
        HISTORY_PEER_PATH,
        Strings{File(), "--shared", "--visit-range", "w" + std::to_string(w) + "-",
                std::to_string(kVisits), "--common", std::to_string(kCommon)}));
  for (auto& w : writers) EXPECT_EQ(w->Finish(), 0);
  std::istringstream lines(ReadFile(File()));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line + "\n", kHeader);
  std::multiset<std::string> found;
  while (std::getline(lines, line)) found.insert(line);
  std::set<std::string> expected;
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kVisits; ++i)
      expected.insert(i % 2 == 1 && i / 2 < kCommon
                          ? "common" + std::to_string(i / 2)
                          : "w" + std::to_string(w) + "-" + std::to_string(i));
  EXPECT_EQ(found.size(), expected.size());                                // nothing twice
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);  // nothing lost
}

// A process killed while it writes visit after visit has lost none it
// acknowledged, and left at most a cut-short last line, which is ignored and
// then cut off.
TEST_F(History, KilledWhileWritingLosesNoAcknowledgedVisit) {
  testing_support::TChildProcess writer(HISTORY_PEER_PATH,
                                        {File(), "--visit-range", "k", "10000000"});
  long acked = -1;
  while (acked < 3000) {
    const std::string line = writer.Line();
    ASSERT_EQ(line.substr(0, 6), "acked ") << line;
    acked = std::stol(line.substr(6));
  }
  writer.Kill();
  TUrlHistory history(*base, File(), Options());
  for (long i = 0; i <= acked; ++i) ASSERT_TRUE(history.Contains("k" + std::to_string(i))) << i;
  for (const auto& m : messages) EXPECT_EQ(m.find("name no address"), std::string::npos) << m;
  Link("after.org")->setVisited(true);
  const std::string text = ReadFile(File());
  EXPECT_EQ(text.substr(text.size() - 11), "\nafter.org\n");
}

// Another process compacts the file while this one is attached: this one
// follows the new file, and what it stores next reaches the other.
TEST_F(History, FileCompactedByAnotherProcessIsFollowed) {
  WriteFile(File(), kHeader + "a.org\n");
  TUrlHistory history(*base, File(), Options(hmShared));
  {
    std::ofstream more(File(), std::ios::app);
    for (int i = 0; i < 20; ++i) more << "A.org\n";
  }
  testing_support::TChildProcess peer(HISTORY_PEER_PATH, {File(), "--shared"});
  EXPECT_EQ(peer.Ask("count"), "count 1");
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\n");  // renamed over the old one
  Link("b.org")->setVisited(true);
  EXPECT_EQ(peer.Ask("wait b.org 3000").substr(0, 4), "seen");
  EXPECT_EQ(ReadFile(File()), kHeader + "a.org\nb.org\n");
  EXPECT_EQ(peer.Finish(), 0);
}

// Shared: a file removed while attached is started again by the next visit,
// and the others follow the new file.
TEST_F(History, RemovedFileIsStartedAgainAndFollowed) {
  WriteFile(File(), kHeader + "old.org\n");
  TUrlLabel* n = Link("n.org");
  TUrlHistory history(*base, File(), Options(hmShared));
  EXPECT_TRUE(history.Contains("old.org"));
  testing_support::TChildProcess peer(HISTORY_PEER_PATH, {File(), "--shared"});
  fs::remove(File());
  EXPECT_TRUE(WaitUntil(history, [&] { return !history.Contains("old.org"); }));
  EXPECT_EQ(peer.Ask("visit n.org"), "ok");
  EXPECT_TRUE(WaitUntil(history, [&] { return n->Visited(); }));
  EXPECT_EQ(ReadFile(File()), kHeader + "n.org\n");
  EXPECT_EQ(peer.Finish(), 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("was removed; the next visit starts a new one"), std::string::npos);
}

}  // namespace
