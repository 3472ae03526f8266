// The shell's open request, against a desktop whose association data names a
// recording handler, and programs started directly.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_env.h"
#include "support/recording_desktop.h"
#include "vcl/shellapi.h"

namespace fs = std::filesystem;
using namespace vcl;

namespace {

using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TRecordingDesktop;

// Holds the association data the recording desktop is built from, and the fake-app and recorder
// programs the tests start.
const std::string kOpenerDir = std::string(TEST_DATA_DIR) + "/opener";

using testing_support::ChildrenOfUs;
using testing_support::ThreadsOfUs;

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop is cleared on every SetUp so WaitForRuns counts only runs made by the current
    // test.
    desktop = &TRecordingDesktop::Get(kOpenerDir);
    desktop->Clear();
    char pattern[] = "/tmp/shell_open_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Open passes null parameters, so the text is a URL for its scheme's handler. Start passes an
  // argument, so the text is a program to run.
  static int Open(const std::string& url, const std::string& directory = ".") {
    return ShellExecute(0, "open", url, nullptr, directory, SW_SHOWNORMAL);
  }
  static int Start(const std::string& program, const std::string& argument,
                   const std::string& directory = ".") {
    return ShellExecute(0, "open", program, &argument, directory, SW_SHOWNORMAL);
  }
  // Whatever was started has had time to record itself.
  void Settle() const { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

  TRecordingDesktop* desktop = nullptr;
  fs::path dir;
};

// Each URL carries shell syntax, quotes, a very long path, non-ASCII text, escapes or
// desktop-entry field codes. Each must reach the handler as one unchanged argv entry.
TEST_F(ShellOpen, HostileUrlsReachTheHandlerAsOneUnchangedArgument) {
  const std::string marker = (dir / "x").string();
  const std::vector<std::string> urls = {
      "http://example.com/$(touch " + marker + ")",
      "http://example.com/`touch " + marker + "`",
      "mailto:someone@example.com?subject=\"double\" and 'single' quotes",
      "http://example.com/a;touch " + marker + ";b",
      "file:///tmp/with space/and*glob?",
      "http://example.com/|cat&&echo>" + marker,
      "http://example.com/" + std::string(10000, 'a'),
      "http://пример.рф/straße?q=日本語&x=\xF0\x9F\x94\x97",
      "http://example.com/\\back\\slash%00%0a",
      "ftp://example.com/%u %f %U",
  };
  for (std::size_t i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(urls[i].substr(0, 80));
    EXPECT_EQ(Open(urls[i]), SE_OK);
    // Runs accumulate over the loop, so after URL i there must be exactly i + 1 runs, and runs[i]
    // is the argv of this URL's handler.
    const auto runs = desktop->WaitForRuns(i + 1);
    ASSERT_EQ(runs.size(), i + 1);
    // A handler taking one URL (%u) may be given a local file as its path,
    // as the desktop entry rules allow.
    const std::string expected = urls[i].rfind("file://", 0) == 0 ? urls[i].substr(7) : urls[i];
    EXPECT_EQ(runs[i], std::vector<std::string>{expected});
  }
  // The marker would exist only if some shell had run one of the embedded touch commands.
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ShellOpen, RefusesBadRequestsWithoutStartingAnything) {
  const std::string app = kOpenerDir + "/fake-app";
  struct Case {
    const char* what;
    std::string verb, file;
    std::optional<std::string> parameters;
    int expected;
  };
  // Control characters or a leading '-' in a URL or argument give SE_ERR_BAD_FORMAT. An empty URL
  // or an option-like program gives SE_ERR_FNF, and an unknown verb or scheme gives
  // SE_ERR_NOASSOC. The NUL row's explicit length 11 keeps the NUL and the 'b' in the string.
  const std::vector<Case> cases = {
      {"newline", "open", "http://a/\nb", std::nullopt, SE_ERR_BAD_FORMAT},
      {"NUL", "open", std::string("http://a/\0b", 11), std::nullopt, SE_ERR_BAD_FORMAT},
      {"tab", "open", "http://a/\tb", std::nullopt, SE_ERR_BAD_FORMAT},
      {"escape", "open", "http://a/\x1b[31m", std::nullopt, SE_ERR_BAD_FORMAT},
      {"DEL", "open", "http://a/\x7f", std::nullopt, SE_ERR_BAD_FORMAT},
      {"option-like URL", "open", "--help", std::nullopt, SE_ERR_BAD_FORMAT},
      {"option-like URL, short", "open", "-v", std::nullopt, SE_ERR_BAD_FORMAT},
      {"empty URL", "open", "", std::nullopt, SE_ERR_FNF},
      {"option-like argument", "open", app, "--version", SE_ERR_BAD_FORMAT},
      {"argument with CR", "open", app, "http://a/\rb", SE_ERR_BAD_FORMAT},
      {"option-like program", "open", "-app", "http://a/", SE_ERR_FNF},
      {"unsupported verb", "print", "http://a/", std::nullopt, SE_ERR_NOASSOC},
      {"missing directory", "open", "http://a/", std::nullopt, SE_ERR_PNF},
      {"scheme without a handler", "open", "gopher://example.com/", std::nullopt, SE_ERR_NOASSOC},
      {"no scheme", "open", "example.com/page", std::nullopt, SE_ERR_NOASSOC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the "missing directory" row is given a folder that does not exist, and it must answer
    // SE_ERR_PNF.
    const std::string directory =
        std::string(c.what) == "missing directory" ? (dir / "nowhere").string() : ".";
    EXPECT_EQ(ShellExecute(0, c.verb, c.file, c.parameters ? &*c.parameters : nullptr, directory,
                           SW_SHOWNORMAL),
              c.expected);
  }
  // Any process started by mistake gets time to write the log before its absence is checked.
  Settle();
  EXPECT_FALSE(fs::exists(desktop->Log())) << "something was started";
}

TEST_F(ShellOpen, AnswersOnceStartedWithoutWaitingForTheHandler) {
  // Started is success, whatever the handler does next: fail, or stay.
  const fs::path pidFile = dir / "pid";
  {
    // The handler records its run and then exits with 4, yet the answer is still SE_OK. The inner
    // block limits this setting to the first request.
    ScopedEnv exit("OPENER_EXIT", "4");
    EXPECT_EQ(Open("http://example.com/fails-later"), SE_OK);
    ASSERT_EQ(desktop->WaitForRuns(1).size(), 1u);
  }
  // This handler sleeps 30 seconds and writes its pid, so the test can see it still running after
  // ShellExecute has returned.
  ScopedEnv sleepEnv("OPENER_SLEEP", "30");
  ScopedEnv pidEnv("OPENER_PIDFILE", pidFile.string());
  EXPECT_EQ(Open("http://example.com/slow"), SE_OK);
  ASSERT_EQ(desktop->WaitForRuns(2).size(), 2u);
  const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
  // It returned while the handler runs on, and the handler is not our child.
  ASSERT_EQ(kill(pid, 0), 0);
  // waitpid on a process that is not our child fails with -1, which shows the handler was detached
  // from this process.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(ChildrenOfUs(), 0);
  // The sleeping handler is killed so it does not outlive the test.
  kill(pid, SIGKILL);
}

TEST_F(ShellOpen, ProgramsThatCannotStartFail) {
  const std::string url = "http://example.com/";
  const fs::path notExecutable = dir / "data.txt";
  std::ofstream(notExecutable) << "just text\n";
  const std::string missing = (dir / "no-such-program").string();

  // A missing path and a name found nowhere on PATH give SE_ERR_FNF. An existing file without
  // execute permission gives SE_ERR_ACCESSDENIED.
  EXPECT_EQ(Start(missing, url), SE_ERR_FNF);
  EXPECT_EQ(Start("no-such-program-on-path", url), SE_ERR_FNF);
  EXPECT_EQ(Start(notExecutable.string(), url), SE_ERR_ACCESSDENIED);
  Settle();
  EXPECT_FALSE(fs::exists(desktop->Log()));
}

TEST_F(ShellOpen, NoProgramIsLookedUpInTheCurrentFolder) {
  // A program of that name in the current folder, and empty PATH entries
  // (which the C library reads as the current folder).
  const fs::path planted = dir / "planted-app";
  fs::copy_file(kOpenerDir + "/fake-app", planted);
  fs::permissions(planted, fs::perms::owner_all);
  fs::copy_file(kOpenerDir + "/recorder", dir / "recorder");
  fs::permissions(dir / "recorder", fs::perms::owner_all);
  const fs::path previous = fs::current_path();
  // The working folder becomes the temp folder, so any lookup relative to it would find
  // planted-app.
  fs::current_path(dir);
  const char* path = std::getenv("PATH");
  // The three PATH values are a leading empty entry, trailing empty entries and an explicit ".".
  // "/usr/bin:/bin" stands in when PATH is unset.
  for (const std::string& entries : {std::string(":") + (path ? path : "/usr/bin:/bin"),
                                     std::string(path ? path : "/usr/bin:/bin") + "::",
                                     std::string(".:") + (path ? path : "/usr/bin:/bin")}) {
    SCOPED_TRACE(entries);
    ScopedEnv pathEnv("PATH", entries);
    EXPECT_EQ(Start("planted-app", "http://example.com/"), SE_ERR_FNF);
  }
  // The previous folder is restored before TearDown removes the temp folder.
  fs::current_path(previous);
  Settle();
  EXPECT_FALSE(fs::exists(desktop->Log())) << "the planted program ran";
}

TEST_F(ShellOpen, ApplicationGetsTheUrlAsItsOnlyArgumentInTheGivenDirectory) {
  const std::string app = kOpenerDir + "/fake-app";
  // Spaces, quotes and '&' in the URL show that the argument is passed unsplit and unquoted.
  const std::string url = "http://example.com/?a=1&b=2 c \"d\"";
  const fs::path envFile = dir / "env";
  ScopedEnv env("OPENER_ENVFILE", envFile.string());
  // A descriptor without close-on-exec must not leak into the child.
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  // dup2 gives the copy on descriptor 100 no close-on-exec flag. fake-app's report must therefore
  // not list fd 100.
  ASSERT_EQ(dup2(leaked, 100), 100);

  EXPECT_EQ(Start(app, url, dir.string()), SE_OK);
  // Both descriptors can be closed now, because the child was already started while they were
  // open.
  close(100);
  close(leaked);

  const auto runs = desktop->WaitForRuns(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], std::vector<std::string>{url});
  const std::string report = ReadFile(envFile);
  // canonical resolves any links in the temp path, so the text matches the working folder the
  // child reports.
  EXPECT_NE(report.find("cwd " + fs::canonical(dir).string() + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("stdin /dev/null\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("fd 100\n"), std::string::npos) << report;

  // An empty parameter string starts the program with no argument.
  EXPECT_EQ(Start(app, ""), SE_OK);
  // at(1) throws when fewer than two runs were recorded, which fails the test instead of reading
  // past the end.
  EXPECT_TRUE(desktop->WaitForRuns(2).at(1).empty());
}

// This SIGCHLD handler reaps every exited child without blocking. errno is saved and restored
// because waitpid may overwrite the value seen by the interrupted code.
void ReapEverything(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

// The host may ignore SIGCHLD, reap every child in its own handler, or leave
// the default: the answers stay the same, no child of ours is left behind and
// no thread is added per request.
TEST_F(ShellOpen, SameAnswersWhateverTheHostDoesWithSigchld) {
  const std::string app = kOpenerDir + "/fake-app";
  const std::string missing = (dir / "no-such-program").string();
  ScopedEnv sleepEnv("OPENER_SLEEP", "5");
  // The warm-up comes before threads are counted, so helpers started by the first request are not
  // taken for per-request threads.
  EXPECT_EQ(Open("http://example.com/warm-up"), SE_OK);  // GLib starts its helpers once
  const int threads = ThreadsOfUs();
  struct sigaction previous {};
  // The current disposition is saved so that it can be put back after the loop.
  sigaction(SIGCHLD, nullptr, &previous);
  const struct {
    const char* what;
    void (*handler)(int);
  } dispositions[] = {{"default", SIG_DFL}, {"ignored", SIG_IGN}, {"reaped", ReapEverything}};
  std::size_t expectedRuns = 1;
  for (const auto& d : dispositions) {
    SCOPED_TRACE(d.what);
    struct sigaction action {};
    action.sa_handler = d.handler;
    // SA_RESTART resumes system calls interrupted by SIGCHLD, so EINTR cannot change the answers.
    action.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &action, nullptr);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(Open("http://example.com/" + std::to_string(i)), SE_OK);
      EXPECT_EQ(Start(app, "http://example.com/app"), SE_OK);
      EXPECT_EQ(Start(missing, "http://example.com/"), SE_ERR_FNF);
      EXPECT_EQ(Open("gopher://example.com/"), SE_ERR_NOASSOC);
    }
    // Each iteration records two runs, the successful Open and the fake-app Start. So the total
    // grows by 10 per disposition: 11, then 21, then 31.
    expectedRuns += 10;
    EXPECT_EQ(desktop->WaitForRuns(expectedRuns).size(), expectedRuns);
    // No child may remain, and the thread count must equal the one taken after the warm-up.
    EXPECT_EQ(ChildrenOfUs(), 0);
    EXPECT_EQ(ThreadsOfUs(), threads);
  }
  sigaction(SIGCHLD, &previous, nullptr);
}

TEST_F(ShellOpen, AFailureKeepsItsReasonInTheDesktopsOwnWordsUntilTheNextRequest) {
  const fs::path text = dir / "data.txt";
  std::ofstream(text) << "just text\n";
  const struct {
    const char* what;
    std::function<int()> request;
    std::vector<std::string> reasonHas;  // empty: it succeeds, with no reason
  } rows[] = {
      {"no handler",
       [] { return Open("gopher://example.com/"); },
       {"\"gopher:\"", "Operation not supported"}},
      {"no scheme", [] { return Open("example.com/page"); }, {"scheme"}},
      {"not a program",
       [&] { return Start(text.string(), "http://a/"); },
       {"data.txt", "Permission denied"}},
      {"missing program",
       [] { return Start("no-such-program-on-path", "http://a/"); },
       {"no-such-program-on-path", "No such file or directory"}},
      {"refused", [] { return Open("-x"); }, {"'-'"}},
      {"opened", [] { return Open("http://example.com/"); }, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int result = row.request();
    // Codes above 32 mean success, and only the "opened" row has no expected reason.
    EXPECT_EQ(result > 32, row.reasonHas.empty()) << result;
    // The reason is non-empty exactly after a failure, so the final success must also clear the
    // reason left by "refused".
    EXPECT_EQ(LastShellError().empty(), result > 32) << LastShellError();
    for (const std::string& part : row.reasonHas)
      EXPECT_NE(LastShellError().find(part), std::string::npos) << LastShellError();
  }
  // The test waits for the successful open's run, so the handler is recorded before the test ends.
  desktop->WaitForRuns(1);
}

TEST(ShellHook, AFailureWithoutAReasonReadsAsWhatItsCodeMeans) {
  std::string reason;
  TScopedShellExecute hook([&](std::intptr_t, const std::string&, const std::string&,
                               const std::string*, const std::string&, int) {
    // The first call sets no reason, so ShellExecute must fill in ShellErrorText for the returned
    // code.
    if (!reason.empty()) SetLastShellError(reason);
    return SE_ERR_NOASSOC;
  });
  EXPECT_EQ(ShellExecute(0, "open", "x:y", nullptr, ".", SW_SHOWNORMAL), SE_ERR_NOASSOC);
  EXPECT_EQ(LastShellError(), ShellErrorText(SE_ERR_NOASSOC));
  reason = "The handler said no";
  ShellExecute(0, "open", "x:y", nullptr, ".", SW_SHOWNORMAL);
  EXPECT_EQ(LastShellError(), "The handler said no");
}

TEST(ShellPrograms, FoundWhereAStartWouldFindThemAndRefusedWithTheReason) {
  char pattern[] = "/tmp/programs_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path tool = dir / "my-tool";
  std::ofstream(tool) << "#!/bin/sh\n";
  fs::permissions(tool, fs::perms::owner_all);
  const fs::path text = dir / "notes.txt";
  std::ofstream(text) << "text\n";
  // A relative entry comes before the temp folder on PATH, and the system folders let "sh" be
  // found.
  ScopedEnv pathEnv("PATH", std::string("relative:") + dir.string() + ":/usr/bin:/bin");
  EXPECT_EQ(FindProgram("my-tool"), tool.string());
  EXPECT_EQ(FindProgram("sh").empty(), false);
  // notes.txt sits in a PATH folder but has no execute permission, so the lookup yields nothing.
  EXPECT_EQ(FindProgram("notes.txt"), "");               // on PATH, but not executable
  // A name containing a slash is returned as given, whether or not it is executable.
  EXPECT_EQ(FindProgram(text.string()), text.string());  // a path is taken as it is
  EXPECT_EQ(FindProgram("no-such-program"), "");
  EXPECT_EQ(FindProgram(""), "");

  const struct {
    std::string path;
    std::string refusal;
  } rows[] = {
      {tool.string(), ""},
      {text.string(), "it is not executable (Permission denied)"},
      {dir.string(), "it is a folder"},
      {(dir / "gone").string(), "No such file or directory"},
      {"/dev/null", "it is not a regular file"},
  };
  // An empty refusal means the path could be started.
  for (const auto& row : rows) EXPECT_EQ(ProgramRefusal(row.path), row.refusal) << row.path;
  fs::remove_all(dir);
}

TEST(ShellHook, ReplacesTheRequestUntilRestored) {
  struct Request {
    std::string verb, file;
    std::optional<std::string> parameters;
    std::string directory;
    int show;
  };
  std::vector<Request> seen;
  const std::string params = "http://x/";
  {
    TScopedShellExecute hook([&](std::intptr_t, const std::string& verb, const std::string& file,
                                 const std::string* p, const std::string& directory, int show) {
      // parameters are copied into an optional, so a null pointer stays distinguishable from an
      // empty string.
      seen.push_back({verb, file, p ? std::optional(*p) : std::nullopt, directory, show});
      return 7;
    });
    // The hook's value 7 is returned unchanged, whatever the request.
    EXPECT_EQ(ShellExecute(0, "open", "/bin/app", &params, ".", SW_SHOWNORMAL), 7);
    EXPECT_EQ(ShellExecute(0, "open", "http://y/", nullptr, ".", SW_SHOWNORMAL), 7);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].file, "/bin/app");
  EXPECT_EQ(seen[0].parameters, params);
  EXPECT_FALSE(seen[1].parameters.has_value());
  // Restored: the real request runs again (and refuses this one itself).
  EXPECT_EQ(ShellExecute(0, "print", "http://y/", nullptr, ".", SW_SHOWNORMAL), SE_ERR_NOASSOC);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
