// One QApplication for all Qt backend tests.

#include <gtest/gtest.h>

#include "backend/qt/qtbackend.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vcl::qt::TQtApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
