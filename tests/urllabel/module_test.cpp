// The module's start-up and shutdown through the module loader.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/packages.h"
#include "vcl/typinfo.h"

using namespace urllabel;

namespace {
// Exits with a distinct code for the first check that fails, so a failure in
// the child process says which one it was, and says what failed.
int Check(bool ok, int code, const char* what = "") {
  if (ok) return 0;
  std::fprintf(stderr, "%s\n", what);
  std::exit(code);
}
}  // namespace

TEST(Module, LoadingInitialisesOnceAndUnloadingFinalisesOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Check(UrlBase == nullptr && vcl::FindClass("TUrlLabel") == nullptr, 10);
        Check(!vcl::Screen->HasCursor(vcl::crHandPoint), 11);
        vcl::HMODULE m = vcl::LoadPackage(URLLABEL_MODULE_PATH);
        TUrlBase* first = UrlBase;
        Check(first != nullptr, 12);
        Check(vcl::FindClass("TUrlLabel") == &TUrlLabel::StaticClassInfo(), 13);
        vcl::HCURSOR hand = vcl::Screen->Cursors(vcl::crHandPoint);
        Check(hand != nullptr && hand->Width == 32 && hand->Height == 32, 14);
        Check(hand->HotSpotX == 12 && hand->HotSpotY == 5, 15);
        Check(hand->PixelAt(12, 5) != vcl::TCursorImage::Pixel::Transparent, 16);
        Check(hand->PixelAt(0, 31) == vcl::TCursorImage::Pixel::Transparent, 17);
        // A second load only counts a reference, and a second initialisation
        // changes nothing: the custom prefix that links share stays, and so
        // does the hand cursor, which a host may have replaced.
        auto* custom = new TUrlLabel(nullptr);
        custom->setCustomPrefix("zz:");
        const vcl::HCURSOR hostHand = std::make_shared<const vcl::TCursorImage>(*hand);
        vcl::Screen->setCursors(vcl::crHandPoint, hostHand);
        vcl::HMODULE again = vcl::LoadPackage(URLLABEL_MODULE_PATH);
        Check(again == m && UrlBase == first, 18);
        InitializeModule();
        Check(UrlBase == first, 19);
        Check(LinkPrefix(ltCustom) == "zz:", 23, "initialising again refilled the prefixes");
        Check(vcl::Screen->Cursors(vcl::crHandPoint) == hostHand, 24,
              "initialising again registered the hand cursor again");
        delete custom;
        vcl::UnloadPackage(again);
        Check(UrlBase == first, 20);
        vcl::UnloadPackage(m);
        Check(UrlBase == nullptr && vcl::FindClass("TUrlLabel") == nullptr, 21);
        Check(LinkServiceName(ltHttp).empty() && LinkPrefix(ltHttp).empty(), 22);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {
TUrlLabel* gOutlivesTheRegistry = nullptr;

// Exits at once with `code`, saying why, when `ok` does not hold.
void Require(bool ok, int code, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "at exit: %s\n", what);
  std::fflush(stderr);
  std::_Exit(code);
}

// Registered before the module is loaded, so it runs after the loader's exit
// handler: it sees what the end-of-process finalisation left behind.
void AfterFinalisation() {
  Require(UrlBase == nullptr, 30, "the registry is still there");
  Require(vcl::FindClass("TUrlLabel") == nullptr, 31, "TUrlLabel is still registered");
  Require(LinkServiceName(ltHttp).empty(), 32, "the link tables are still there");
  // A control that outlived the registry stays harmless.
  gOutlivesTheRegistry->setCaption("after");
  gOutlivesTheRegistry->setVisited(true);
  gOutlivesTheRegistry->Click();
}
}  // namespace

TEST(Module, EndOfProcessFinalisesALoadedModule) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child leaves the module loaded, with a control alive, and ends.
  EXPECT_EXIT(
      {
        Check(std::atexit(AfterFinalisation) == 0, 10);
        vcl::LoadPackage(URLLABEL_MODULE_PATH);
        Check(UrlBase != nullptr && vcl::FindClass("TUrlLabel") != nullptr, 11);
        gOutlivesTheRegistry = new TUrlLabel(nullptr);
        gOutlivesTheRegistry->setCaption("kept");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A library that stays mapped after its unload keeps its static state; each
// load must still initialise everything and each unload finalise it. The
// hosts check every cycle and fail on the first fault, on exit handlers
// registered after the first cycles, or on memory growth.
TEST(Module, LoadsAndUnloadsAThousandTimes) {
  const struct {
    const char* what;
    std::string command;
  } hosts[] = {
      {"host linked with the module", std::string("'") + URLLABEL_RELOAD_HOST_LINKED + "' '" +
                                          URLLABEL_MODULE_PATH + "' 1000 --expect-mapped"},
      {"module that may not be unmapped", std::string("'") + URLLABEL_RELOAD_HOST + "' '" +
                                              URLLABEL_NODELETE_MODULE_PATH +
                                              "' 1000 --expect-mapped"},
      {"module that is unmapped",
       std::string("'") + URLLABEL_RELOAD_HOST + "' '" + URLLABEL_MODULE_PATH + "' 50"},
  };
  // AddressSanitizer holds freed memory back to catch late uses, and keeps
  // every allocation's stack, which the hosts would see as growth: freed
  // memory is reused at once, and about 2 KB a cycle of the sanitizer's own
  // records is allowed (without the sanitizer the hosts allow 256 KB in all).
#if defined(__SANITIZE_ADDRESS__)
  const std::string prefix =
      "URLLABEL_RELOAD_MAX_GROWTH_KB=4096 "
      "ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0:thread_local_quarantine_size_kb=0\" ";
#else
  const std::string prefix;
#endif
  for (const auto& host : hosts) {
    SCOPED_TRACE(host.what);
    std::string output;
    FILE* pipe = popen((prefix + host.command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) output += buf;
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
  }
}
