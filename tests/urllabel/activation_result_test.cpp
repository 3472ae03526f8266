// Where the shell's answer turns from failure into success: only a result
// greater than 32 means the address was opened.

#include <gtest/gtest.h>

#include "support/urllabel_support.h"
#include "vcl/shellapi.h"

using namespace urllabel;
using testing_support::CallLog;
using testing_support::Entries;
using testing_support::LoadAs;
using testing_support::TScopedUrlBase;
using testing_support::TSpyLabel;
using Strings = std::vector<std::string>;

// Each row gets its own registry, shell stub and pair of spies, so no visited state carries from
// one result to the next; 32 and 33 sit on either side of the boundary.
TEST(ActivationResult, OnlyAResultAbove32MarksTheAddressVisited) {
  const struct {
    int result;
    bool opened;
  } rows[] = {{vcl::SE_ERR_OOR, false},
              {vcl::SE_ERR_NOASSOC, false},
              {32, false},
              {33, true},
              {vcl::SE_OK, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE("shell result " + std::to_string(row.result));
    TScopedUrlBase base;
    vcl::TComponent owner(nullptr);
    CallLog log;
    // The stub logs "shell" into the same log as the spies and answers with the row's result, so
    // the log shows where the shell call falls among the setter and repaint calls.
    vcl::TScopedShellExecute shell([&](std::intptr_t, const std::string&, const std::string&,
                                       const std::string*, const std::string&, int) {
      log.entries.push_back("shell");
      return row.result;
    });
    auto* link = new TSpyLabel(&owner, &log, "a");
    auto* twin = new TSpyLabel(&owner, &log, "b");
    LoadAs(*link, "example.org", false);
    // The twin's caption differs only in case. The assertion below shows the two loads leave a
    // single unvisited address, so the registry treats both captions as one address.
    LoadAs(*twin, "EXAMPLE.org", false);
    link->setOnAfterExecuted(TAfterExecuteEvent([&](vcl::TObject*, std::int32_t r) {
      log.entries.push_back("after(" + std::to_string(r) + ")");
    }));
    const Strings othersBefore = Entries(*base->OtherUrls());
    ASSERT_EQ(othersBefore.size(), 1u);
    // Clearing here keeps only the entries the click itself causes.
    log.Clear();
    link->Click();

    EXPECT_EQ(link->Visited(), row.opened);
    EXPECT_EQ(twin->Visited(), row.opened);
    const std::string after = "after(" + std::to_string(row.result) + ")";
    if (row.opened) {
      // After the shell succeeds, the registry marks and repaints every attached control with the
      // address, the clicked link repaints again, the after event runs, and attaching on click
      // sets the visited state once more.
      EXPECT_EQ(log.entries, (Strings{"shell", "a.setVisited(1)", "a.Invalidate", "b.setVisited(1)",
                                      "b.Invalidate", "a.Invalidate", after, "a.setVisited(1)"}));
      // The visited list keeps the clicked link's spelling, and the address leaves the list of
      // other addresses.
      EXPECT_EQ(Entries(*base->VisitedUrlList()), Strings{"example.org"});
      EXPECT_EQ(Entries(*base->OtherUrls()), Strings{});
    } else {
      // A failure is reported to the after event and changes nothing else.
      EXPECT_EQ(log.entries, (Strings{"shell", after}));
      EXPECT_EQ(Entries(*base->VisitedUrlList()), Strings{});
      EXPECT_EQ(Entries(*base->OtherUrls()), othersBefore);
    }
  }
}
