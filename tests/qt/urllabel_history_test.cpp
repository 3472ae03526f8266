// A shared history under the Qt backend: the file's change notification
// reaches the GUI thread through the event loop alone, and the link that
// shows the address another process stored turns visited and repaints.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/urllabel_support.h"
#include "urllabel/history.h"

using namespace urllabel;

TEST(HistoryInQt, AnotherProcessVisitArrivesThroughTheEventLoop) {
  char tmpl[] = "/tmp/urllabel-history-qt-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  const std::string file = (dir / "history").string();
  {
    testing_support::TScopedUrlBase base;
    vcl::TComponent owner(nullptr);
    testing_support::CallLog log;
    auto* link = new testing_support::TSpyLabel(&owner, &log, "link");
    testing_support::LoadAs(*link, "elsewhere.org", false);
    TUrlHistory history(*base, file, {hmShared, {}, {}});
    // What another process appends: one whole line.
    std::ofstream(file, std::ios::app) << "elsewhere.org\n";
    QElapsedTimer waited;
    waited.start();
    while (!link->Visited() && waited.elapsed() < 3000) QApplication::processEvents();
    EXPECT_TRUE(link->Visited());
    EXPECT_GE(link->invalidates, 1);
  }
  std::filesystem::remove_all(dir);
}
