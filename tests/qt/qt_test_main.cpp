// One QApplication for all Qt backend tests.

#include <gtest/gtest.h>

#include "qtconvert.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vcl::qt::TQtApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
