#pragma once
// The fixture of the design host's headless tests: the link module
// installed into a design environment, a designer on an empty form, a
// folder of the test's own, and the form's input as the platform hands it
// to the framework (the path the Qt backend takes, without a window).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "formdesigner.h"
#include "support/link_modules.h"
#include "urllabel/urllabel.h"
#include "vcl/designintf.h"
#include "vcl/packages.h"
#include "vcl/textform.h"

namespace designtest {

using designhost::TFormDesigner;
using urllabel::TUrlLabel;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DesignerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { KeepLinkModulesLoaded(); }

  void SetUp() override {
    env = std::make_unique<vcl::TDesignEnvironment>();
    env->InstallModule(URLLABEL_MODULE_PATH);
    env->InstallModule(URLLABEL_DESIGN_MODULE_PATH);
    designer = std::make_unique<TFormDesigner>(*env);
    dir = std::filesystem::temp_directory_path() /
          ("designer_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    designer.reset();
    env.reset();
    std::filesystem::remove_all(dir);
  }

  void Mouse(vcl::TMouseAction action, int x, int y, vcl::TShiftState shift = {},
             vcl::TMouseButton button = vcl::mbLeft) {
    designer->Form()->WindowMouse({action, button, shift, {x, y}, {x, y}, 0});
  }
  void Click(int x, int y, vcl::TShiftState shift = {}, vcl::TMouseButton button = vcl::mbLeft) {
    Mouse(vcl::TMouseAction::Down, x, y, shift, button);
    Mouse(vcl::TMouseAction::Up, x, y, shift, button);
  }
  // A drag with the left button in `steps` moves, as a hand makes one.
  void Drag(vcl::TPoint from, vcl::TPoint to, vcl::TShiftState shift = {}, int steps = 4) {
    Mouse(vcl::TMouseAction::Down, from.X, from.Y, shift);
    vcl::TShiftState held = shift;
    held.Include(vcl::ssLeft);
    for (int i = 1; i <= steps; ++i)
      Mouse(vcl::TMouseAction::Move, from.X + (to.X - from.X) * i / steps,
            from.Y + (to.Y - from.Y) * i / steps, held);
    Mouse(vcl::TMouseAction::Up, to.X, to.Y, shift);
  }
  bool Key(vcl::TKeyCode key, vcl::TShiftState shift = {}) {
    return designer->Form()->WindowKeyDown(key, shift);
  }
  std::string FormText() const { return vcl::WriteComponentToText(*designer->Form()); }

  TUrlLabel* Place(int x, int y) {
    return dynamic_cast<TUrlLabel*>(
        designer->CreateComponent(TUrlLabel::StaticClassInfo(), designer->Form(), x, y));
  }
  const designhost::TInspectorRow& Row(std::string_view path) {
    const int i = designer->FindRow(path);
    EXPECT_GE(i, 0) << path;
    return designer->Rows().at(static_cast<std::size_t>(std::max(i, 0)));
  }
  void Set(std::string_view path, const std::string& text) {
    designer->SetRowValue(designer->FindRow(path), text);
  }

  std::unique_ptr<vcl::TDesignEnvironment> env;
  std::unique_ptr<TFormDesigner> designer;
  std::filesystem::path dir;
};

}  // namespace designtest
