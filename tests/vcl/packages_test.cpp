#include "vcl/packages.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vcl/sysutils.h"

extern char** environ;

namespace vcl {
namespace {

// The test module appends a line per event to the file named by
// VCL_TEST_MODULE_LOG; each test gets a fresh file.
class Packages : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vcl_packages_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    FLog = tmpl;
    ::setenv("VCL_TEST_MODULE_LOG", FLog.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VCL_TEST_MODULE_LOG");
    std::filesystem::remove(FLog);
  }

  std::vector<std::string> Events() const {
    std::vector<std::string> lines;
    std::ifstream in(FLog);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string FLog;
};

using Lines = std::vector<std::string>;

TEST_F(Packages, LoadCountsReferencesAndInitialisesOnce) {
  HMODULE first = LoadPackage(TEST_MODULE_PATH);
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadPackage(TEST_MODULE_PATH);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Events(), (Lines{"init"}));

  UnloadPackage(second);
  EXPECT_EQ(Events(), (Lines{"init"}));  // one reference left
  UnloadPackage(first);
  // Finalisation comes before the module's static objects go with it.
  EXPECT_EQ(Events(), (Lines{"init", "final", "dtor"}));
  EXPECT_THROW(UnloadPackage(first), Exception);
}

TEST_F(Packages, SamePathSpelledDifferentlyIsTheSameModule) {
  const std::filesystem::path path(TEST_MODULE_PATH);
  const std::string dotted = (path.parent_path() / "." / path.filename()).string();
  HMODULE a = LoadPackage(TEST_MODULE_PATH);
  HMODULE b = LoadPackage(dotted);
  EXPECT_EQ(a, b);
  UnloadPackage(a);
  UnloadPackage(b);
  EXPECT_EQ(Events(), (Lines{"init", "final", "dtor"}));
}

TEST_F(Packages, ReloadAfterUnloadInitialisesAgain) {
  UnloadPackage(LoadPackage(TEST_MODULE_PATH));
  UnloadPackage(LoadPackage(TEST_MODULE_PATH));
  EXPECT_EQ(Events(), (Lines{"init", "final", "dtor", "init", "final", "dtor"}));
}

TEST_F(Packages, GetProcAddressFindsExportsOnly) {
  HMODULE m = LoadPackage(TEST_MODULE_PATH);
  void* reg = GetProcAddress(m, "Register");
  ASSERT_NE(reg, nullptr);
  reinterpret_cast<void (*)()>(reg)();
  EXPECT_EQ(GetProcAddress(m, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "Register"), nullptr);
  UnloadPackage(m);
  EXPECT_EQ(Events(), (Lines{"init", "register", "final", "dtor"}));
}

TEST_F(Packages, MissingFileRaisesWithNameAndReason) {
  const std::string missing = "/nonexistent/dir/libnothing.so";
  try {
    LoadPackage(missing);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(missing), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("No such file"), std::string::npos) << e.Message();
  }
  UnloadPackage(nullptr);  // ignored
}

TEST_F(Packages, NotASharedLibraryRaises) {
  EXPECT_THROW(LoadPackage(FLog), Exception);  // an empty text file
}

// Each body runs once per load: repeated calls do nothing, and a library that
// stays mapped after its unload initialises again at its next load.
TEST_F(Packages, EntryGuardAlternatesTheBodies) {
  TModuleEntryState state;
  int inits = 0, finals = 0;
  state.Finalize([&] { ++finals; });  // nothing to finalise yet
  state.Initialize([&] { ++inits; });
  state.Initialize([&] { ++inits; });
  state.Finalize([&] { ++finals; });
  state.Finalize([&] { ++finals; });
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(finals, 1);
  state.Initialize([&] { ++inits; });
  state.Initialize([&] { ++inits; });
  EXPECT_EQ(inits, 2);
  state.Finalize([&] { ++finals; });
  EXPECT_EQ(finals, 2);
  inits = 0;

  TModuleEntryState failing;
  EXPECT_THROW(failing.Initialize([] { throw Exception("no"); }), Exception);
  failing.Initialize([&] { ++inits; });  // a failed start may be retried
  EXPECT_EQ(inits, 1);
}

TEST_F(Packages, EndOfProcessFinalisesStillLoadedModules) {
  // The host loads the module twice and returns from main without unloading.
  pid_t pid = 0;
  const std::string host = TEST_MODULE_HOST_PATH;
  const std::string module = TEST_MODULE_PATH;
  char* argv[] = {const_cast<char*>(host.c_str()), const_cast<char*>(module.c_str()), nullptr};
  ASSERT_EQ(::posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Events(), (Lines{"init", "final", "dtor"}));
}

}  // namespace
}  // namespace vcl
