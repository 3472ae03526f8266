// Input as the platform hands it to a window, decided in the framework: the
// control a button went down over keeps the mouse until the last button is
// up, keys reach the dialog keys and Alt+letter, and a form being designed
// gives every event to its designer, in the form's co-ordinates, with the
// deepest control under the pointer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

using namespace vcl;

TMouseInput At(TMouseAction action, int x, int y, TShiftState shift = {},
               TMouseButton button = mbLeft) {
  return {
      action, button, shift, {x, y}, {x + 1000, y + 500}, action == TMouseAction::Wheel ? 120 : 0};
}

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetBounds(0, 0, 300, 200);
    panel = new TPanel(&form);
    panel->setParent(&form);
    panel->SetBounds(100, 50, 150, 100);
    label = new TLabel(&form);
    label->setParent(panel);
    label->setAutoSize(false);
    label->SetBounds(10, 20, 60, 16);
    label->setCursor(crHandPoint);
    label->setOnMouseDown(TMouseEvent([this](TObject*, TMouseButton, TShiftState, int x, int y) {
      seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    }));
    label->setOnMouseMove(TMouseMoveEvent([this](TObject*, TShiftState, int x, int y) {
      seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }));
    label->setOnMouseUp(TMouseEvent([this](TObject*, TMouseButton, TShiftState, int x, int y) {
      seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    }));
    label->setOnClick(TNotifyEvent([this](TObject*) { seen.push_back("click"); }));
  }

  TRecordingBackend backend;
  TScopedBackend use{backend};
  TForm form{nullptr};
  TPanel* panel = nullptr;
  TLabel* label = nullptr;
  std::vector<std::string> seen;
};

TEST_F(WindowInputTest, ThePressedControlKeepsTheMouseUntilTheLastButtonIsUp) {
  // Over the label: its cursor, and its move in its own co-ordinates.
  TMouseReply reply = form.WindowMouse(At(TMouseAction::Move, 115, 75));
  EXPECT_TRUE(reply.Used);
  EXPECT_EQ(reply.Cursor, crHandPoint);
  form.WindowMouse(At(TMouseAction::Down, 115, 75));
  // Dragged off the label and off the panel: the label still hears of it.
  form.WindowMouse(At(TMouseAction::Move, 20, 10, TShiftState{ssLeft}));
  form.WindowMouse(At(TMouseAction::Up, 20, 10));
  EXPECT_EQ(seen, (std::vector<std::string>{"move 5,5", "down 5,5", "move -90,-60", "up -90,-60"}));
  // Released over it again, the press and release are a click.
  seen.clear();
  form.WindowMouse(At(TMouseAction::Down, 115, 75));
  form.WindowMouse(At(TMouseAction::Up, 116, 76));
  EXPECT_EQ(seen, (std::vector<std::string>{"down 5,5", "up 6,6", "click"}));
  EXPECT_EQ(form.MouseCapture(), nullptr);
  // The wheel and the platform's menu request are nothing the framework uses.
  EXPECT_FALSE(form.WindowMouse(At(TMouseAction::Wheel, 115, 75)).Used);
  EXPECT_FALSE(form.WindowMouse(At(TMouseAction::ContextMenu, 115, 75)).Used);
  // A control freed while it has the mouse is let go of.
  form.WindowMouse(At(TMouseAction::Down, 115, 75));
  delete label;
  EXPECT_EQ(form.MouseCapture(), nullptr);
  form.WindowMouse(At(TMouseAction::Up, 115, 75));
}

TEST_F(WindowInputTest, KeysReachTheDialogKeysAndAltLetters) {
  auto* ok = new TButton(&form);
  ok->setParent(&form);
  ok->setCaption("&Go");
  ok->setDefault(true);
  int pressed = 0;
  ok->setOnClick(TNotifyEvent([&](TObject*) { ++pressed; }));
  EXPECT_TRUE(form.WindowKeyDown(VK_RETURN, {}));
  EXPECT_TRUE(form.WindowKeyDown('G', TShiftState{ssAlt}));
  EXPECT_EQ(pressed, 2);
  EXPECT_FALSE(form.WindowKeyDown('G', {}));
  EXPECT_FALSE(form.WindowKeyDown(VK_LEFT, {}));
  EXPECT_EQ(pressed, 2);
}

// A designer that writes down what it is told.
class TSpyDesigner : public TFormDesignHook {
 public:
  bool DesignMouseDown(TMouseButton button, const TDesignPointer& at) override {
    return Note("down" + std::to_string(button), at);
  }
  bool DesignMouseMove(const TDesignPointer& at) override { return Note("move", at); }
  bool DesignMouseUp(TMouseButton, const TDesignPointer& at) override { return Note("up", at); }
  bool DesignDblClick(const TDesignPointer& at) override { return Note("double", at); }
  bool DesignMouseWheel(int delta, const TDesignPointer& at) override {
    return Note("wheel" + std::to_string(delta), at);
  }
  bool DesignContextMenu(const TDesignPointer& at) override { return Note("menu", at); }
  TCursor DesignCursor(const TDesignPointer&) override { return crSizeAll; }
  bool DesignKeyDown(TKeyCode key, TShiftState shift) override {
    Seen.push_back("key " + std::to_string(key) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
    return true;
  }
  bool DesignCloseQuery() override {
    Seen.push_back("close?");
    return MayClose;
  }
  std::vector<std::string> Seen;
  std::vector<TControl*> Targets;
  bool MayClose = false;

 private:
  bool Note(const std::string& what, const TDesignPointer& at) {
    Seen.push_back(what + " " + std::to_string(at.Pos.X) + "," + std::to_string(at.Pos.Y) + " " +
                   std::to_string(at.Local.X) + "," + std::to_string(at.Local.Y) + " " +
                   std::to_string(at.Screen.X) + "," + std::to_string(at.Screen.Y));
    Targets.push_back(at.Target);
    return true;
  }
};

TEST_F(WindowInputTest, AFormBeingDesignedGivesEverythingToItsDesigner) {
  TSpyDesigner spy;
  auto* button = new TButton(&form);
  button->setParent(&form);
  button->SetBounds(10, 10, 60, 24);
  form.setDesigner(&spy);
  EXPECT_TRUE(form.IsDesignSurface());
  form.Show();
  EXPECT_EQ(form.FocusedControl(), nullptr);  // no control takes the keys

  // From the panel's own window: the point in the form's co-ordinates, the
  // label under it, the label's own point.
  EXPECT_EQ(panel->WindowMouse(At(TMouseAction::Down, 15, 25)).Cursor, crSizeAll);
  panel->WindowMouse(At(TMouseAction::Move, 16, 26, TShiftState{ssLeft}));
  panel->WindowMouse(At(TMouseAction::Up, 16, 26));
  form.WindowMouse(At(TMouseAction::DoubleClick, 20, 20));
  form.WindowMouse(At(TMouseAction::Wheel, 20, 20));
  form.WindowMouse(At(TMouseAction::ContextMenu, 290, 190));
  EXPECT_EQ(spy.Seen, (std::vector<std::string>{
                          "down0 115,75 5,5 1015,525", "move 116,76 6,6 1016,526",
                          "up 116,76 6,6 1016,526", "double 20,20 10,10 1020,520",
                          "wheel120 20,20 10,10 1020,520", "menu 290,190 290,190 1290,690"}));
  EXPECT_EQ(spy.Targets, (std::vector<TControl*>{label, label, label, button, button, &form}));
  // The controls heard nothing.
  EXPECT_TRUE(seen.empty());

  spy.Seen.clear();
  EXPECT_TRUE(form.WindowKeyDown('C', TShiftState{ssCtrl}));
  EXPECT_TRUE(form.WindowKeyDown(VK_TAB, {}));
  EXPECT_FALSE(form.WindowCloseQuery());
  spy.MayClose = true;
  EXPECT_TRUE(form.WindowCloseQuery());
  EXPECT_EQ(spy.Seen, (std::vector<std::string>{"key 67 ctrl", "key 9", "close?", "close?"}));

  // Let go of, the form runs again.
  form.setDesigner(nullptr);
  EXPECT_FALSE(form.IsDesignSurface());
  form.WindowMouse(At(TMouseAction::Down, 115, 75));
  form.WindowMouse(At(TMouseAction::Up, 115, 75));
  EXPECT_EQ(seen, (std::vector<std::string>{"down 5,5", "up 5,5", "click"}));
}

TEST_F(WindowInputTest, AHostShowsAFormElsewhereWithoutMovingIt) {
  form.SetBounds(120, 80, 300, 200);
  EXPECT_EQ(form.ShownAt(), (TPoint{120, 80}));
  form.setShownAt(TPoint{600, 10});
  EXPECT_EQ(form.ShownAt(), (TPoint{600, 10}));
  EXPECT_EQ(form.Left(), 120);
  EXPECT_EQ(form.Top(), 80);
  // Screen points follow where it is shown.
  EXPECT_EQ(label->ClientToScreen({1, 2}), (TPoint{600 + 100 + 10 + 1, 10 + 50 + 20 + 2}));
  form.setShownAt(std::nullopt);
  EXPECT_EQ(form.ShownAt(), (TPoint{120, 80}));
}

}  // namespace
