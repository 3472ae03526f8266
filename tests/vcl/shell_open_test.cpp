// The shell's open request, against a fake opener that records its argv.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_env.h"
#include "vcl/shellapi.h"

namespace fs = std::filesystem;
using namespace vcl;

namespace {

using testing_support::ReadFile;
using testing_support::ScopedEnv;

const std::string kOpenerDir = std::string(TEST_DATA_DIR) + "/opener";

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

bool IsZombieChildOfUs(const std::string& statLine) {
  // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
  const auto close = statLine.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(statLine.substr(close + 1));
  char state = 0;
  long ppid = 0;
  rest >> state >> ppid;
  return state == 'Z' && ppid == static_cast<long>(getpid());
}

int ZombieChildren() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (IsZombieChildOfUs(ReadFile(entry.path() / "stat"))) ++count;
  }
  return count;
}

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shell_open_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    log = dir / "argv.log";
    const char* path = std::getenv("PATH");
    pathEnv.emplace("PATH", kOpenerDir + ":" + (path ? path : "/usr/bin:/bin"));
    logEnv.emplace("OPENER_LOG", log.string());
  }
  void TearDown() override {
    logEnv.reset();
    pathEnv.reset();
    fs::remove_all(dir);
  }

  // The argv of every run of the fake opener, oldest first, without argv[0].
  std::vector<std::vector<std::string>> Runs() const {
    std::vector<std::vector<std::string>> runs;
    std::istringstream in(ReadFile(log));
    std::string line;
    int left = 0;
    while (std::getline(in, line)) {
      if (left == 0 && line.rfind("argc ", 0) == 0) {
        runs.emplace_back();
        left = std::stoi(line.substr(5));
        continue;
      }
      runs.back().push_back(FromHex(line));
      --left;
    }
    return runs;
  }

  static int Open(const std::string& url, const std::string& directory = ".") {
    return ShellExecute(0, "open", url, nullptr, directory, SW_SHOWNORMAL);
  }

  fs::path dir;
  fs::path log;
  std::optional<ScopedEnv> pathEnv;
  std::optional<ScopedEnv> logEnv;
};

TEST_F(ShellOpen, HostileUrlsReachTheOpenerAsOneUnchangedArgument) {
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
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url.substr(0, 80));
    EXPECT_GT(Open(url), 32);
  }
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    ASSERT_EQ(runs[i].size(), 1u) << urls[i].substr(0, 80);
    EXPECT_EQ(runs[i][0], urls[i]);
  }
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string directory =
        std::string(c.what) == "missing directory" ? (dir / "nowhere").string() : ".";
    EXPECT_EQ(ShellExecute(0, c.verb, c.file, c.parameters ? &*c.parameters : nullptr, directory,
                           SW_SHOWNORMAL),
              c.expected);
  }
  EXPECT_FALSE(fs::exists(log)) << "something was started";
}

TEST_F(ShellOpen, OpenerExitStatusBecomesTheResult) {
  const struct {
    const char* status;
    int expected;
  } cases[] = {{"0", SE_OK},          {"1", SE_ERR_BAD_FORMAT}, {"2", SE_ERR_FNF},
               {"3", SE_ERR_NOASSOC}, {"4", SE_ERR_NOASSOC},    {"9", SE_ERR_NOASSOC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ScopedEnv exit("OPENER_EXIT", c.status);
    EXPECT_EQ(Open("http://example.com/"), c.expected);
  }
  EXPECT_EQ(Runs().size(), std::size(cases));
}

TEST_F(ShellOpen, ProgramsThatCannotStartFail) {
  const std::string url = "http://example.com/";
  const fs::path notExecutable = dir / "data.txt";
  std::ofstream(notExecutable) << "just text\n";
  const std::string missing = (dir / "no-such-program").string();

  EXPECT_EQ(ShellExecute(0, "open", missing, &url, ".", SW_SHOWNORMAL), SE_ERR_FNF);
  EXPECT_EQ(ShellExecute(0, "open", "no-such-program-on-path", &url, ".", SW_SHOWNORMAL),
            SE_ERR_FNF);
  EXPECT_EQ(ShellExecute(0, "open", notExecutable.string(), &url, ".", SW_SHOWNORMAL),
            SE_ERR_ACCESSDENIED);
  {
    // No opener on PATH at all.
    ScopedEnv path("PATH", dir.string());
    EXPECT_EQ(Open(url), SE_ERR_FNF);
  }
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(ShellOpen, ApplicationGetsTheUrlAsItsOnlyArgumentInTheGivenDirectory) {
  const std::string app = kOpenerDir + "/fake-app";
  const std::string url = "http://example.com/?a=1&b=2 c \"d\"";
  const fs::path envFile = dir / "env";
  ScopedEnv env("OPENER_ENVFILE", envFile.string());
  // A descriptor without close-on-exec must not leak into the child.
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  ASSERT_EQ(dup2(leaked, 100), 100);

  EXPECT_EQ(ShellExecute(0, "open", app, &url, dir.string(), SW_SHOWNORMAL), SE_OK);
  close(100);
  close(leaked);

  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], std::vector<std::string>{url});
  const std::string report = ReadFile(envFile);
  EXPECT_NE(report.find("cwd " + fs::canonical(dir).string() + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("stdin /dev/null\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("fd 100\n"), std::string::npos) << report;

  // An empty parameter string starts the program with no argument.
  const std::string none;
  EXPECT_EQ(ShellExecute(0, "open", app, &none, ".", SW_SHOWNORMAL), SE_OK);
  EXPECT_TRUE(Runs().at(1).empty());
}

TEST_F(ShellOpen, OpenerStillRunningCountsAsSuccessAndIsReapedLater) {
  const auto previousBound = ShellWaitBound();
  SetShellWaitBound(std::chrono::milliseconds(200));
  const fs::path pidFile = dir / "pid";
  ScopedEnv sleepEnv("OPENER_SLEEP", "30");
  ScopedEnv pidEnv("OPENER_PIDFILE", pidFile.string());

  const int result = Open("http://example.com/slow");
  SetShellWaitBound(previousBound);
  EXPECT_EQ(result, SE_OK);

  const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
  // It returned while the opener still runs.
  ASSERT_EQ(kill(pid, 0), 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // The background reaper collects it: the process entry goes away.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::exists("/proc/" + std::to_string(pid)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
  EXPECT_EQ(ZombieChildren(), 0);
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
      seen.push_back({verb, file, p ? std::optional(*p) : std::nullopt, directory, show});
      return 7;
    });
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
