// The keyboard focus beyond windowed controls: graphic controls that take
// it, the order Tab visits everything in, keys offered to the focused
// control before the dialog keys, the focus frame, disabled controls, and
// system colours asked of the backend. On the recording backend.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

using namespace vcl;
using Kind = TDrawCall::Kind;

namespace {

// A graphic control that takes the focus and uses Enter, as a link does.
class TSpot : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  bool KeyDown(TKeyCode key, TShiftState) override {
    keys.push_back(key);
    return key == VK_RETURN;
  }
  std::vector<TKeyCode> keys;

 protected:
  bool AcceptsFocus() const override { return true; }
};

class Focus : public ::testing::Test {
 protected:
  TRecordingBackend backend;
  TScopedBackend use{backend};
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);

  template <class T>
  T* Add(TWinControl* parent, const char* name, int left = 0, int top = 0) {
    auto* c = new T(form.get());
    c->setName(name);
    c->setParent(parent);
    c->SetBounds(left, top, 40, 20);
    return c;
  }
  TButton* Button(TWinControl* parent, const char* name, int tabOrder) {
    auto* b = Add<TButton>(parent, name);
    b->setTabOrder(tabOrder);
    b->setOnClick(TNotifyEvent([this, name](TObject*) { clicked.push_back(name); }));
    return b;
  }
  std::vector<std::string> Names(const std::vector<TControl*>& list) const {
    std::vector<std::string> out;
    for (TControl* c : list) out.push_back(c->Name());
    return out;
  }
  // The names of the controls that Tab (or Shift+Tab) reaches, `n` times.
  std::vector<std::string> Walk(int n, bool forward = true) {
    std::vector<std::string> seen;
    TShiftState shift;
    if (!forward) shift.Include(ssShift);
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(form->KeyPress(VK_TAB, shift));
      TControl* f = form->FocusedControl();
      seen.push_back(f != nullptr ? f->Name() : "(none)");
    }
    return seen;
  }
  std::vector<std::string> clicked;
};

// Creation order: A, B, C, L, D, P{E, F}. B, D and P are windowed, with
// TabOrder 1, 0 and 2: they take the windowed places in that order.
class FocusOrder : public Focus {
 protected:
  FocusOrder() {
    A = Add<TSpot>(form.get(), "A");
    B = Button(form.get(), "B", 1);
    C = Add<TSpot>(form.get(), "C");
    L = Add<TLabel>(form.get(), "L");
    D = Button(form.get(), "D", 0);
    P = Add<TPanel>(form.get(), "P");
    P->setTabOrder(2);
    E = Add<TSpot>(P, "E");
    F = Button(P, "F", 0);
  }
  TSpot *A, *C, *E;
  TButton *B, *D, *F;
  TLabel* L;
  TPanel* P;
};

}  // namespace

TEST_F(FocusOrder, CreationOrderWithWindowedControlsByTabOrderInTheirPlaces) {
  EXPECT_EQ(Names(form->FocusOrderList()),
            (std::vector<std::string>{"A", "D", "C", "L", "B", "P", "E", "F"}));
  // The windowed order alone is what it always was.
  std::vector<std::string> windowed;
  for (TWinControl* w : form->TabOrderList()) windowed.push_back(w->Name());
  EXPECT_EQ(windowed, (std::vector<std::string>{"D", "B", "P", "F"}));
}

// Controls without a TabOrder come after those with one, whenever they were made.
TEST_F(Focus, WindowedControlsWithoutATabOrderComeLast) {
  auto* P = Add<TPanel>(form.get(), "P");
  P->setTabOrder(0);
  Add<TButton>(P, "X");
  Button(P, "Y", 0);
  Button(form.get(), "Z", 1);
  EXPECT_EQ(Names(form->FocusOrderList()), (std::vector<std::string>{"P", "Y", "X", "Z"}));
}

TEST_F(FocusOrder, TabAndShiftTabVisitLinksAndButtonsAndWrap) {
  EXPECT_EQ(Walk(7), (std::vector<std::string>{"A", "D", "C", "B", "E", "F", "A"}));
  EXPECT_EQ(Walk(3, false), (std::vector<std::string>{"F", "E", "B"}));
}

TEST_F(FocusOrder, TabSkipsHiddenDisabledAndNonStopControls) {
  C->setVisible(false);
  E->setEnabled(false);
  B->setTabStop(false);
  EXPECT_EQ(Walk(4), (std::vector<std::string>{"A", "D", "F", "A"}));
  // A disabled parent takes its children out as well.
  E->setEnabled(true);
  P->setEnabled(false);
  EXPECT_EQ(Walk(2), (std::vector<std::string>{"D", "A"}));
}

TEST_F(FocusOrder, ShowingTheFormFocusesAWindowedControlNotALink) {
  form->Show();
  EXPECT_EQ(form->FocusedControl(), D);
  EXPECT_FALSE(A->Focused());
}

TEST_F(FocusOrder, AGraphicAndAWindowedControlTakeTheFocusFromEachOther) {
  form->setActiveControl(D);
  A->SetFocus();
  EXPECT_TRUE(A->Focused());
  EXPECT_EQ(form->FocusedControl(), A);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_FALSE(D->Focused());

  backend.Invalidations.clear();
  backend.AccessibilityNotes.clear();
  B->SetFocus();
  EXPECT_EQ(form->FocusedControl(), B);
  EXPECT_FALSE(A->Focused());
  // The frame that marked A goes, and a screen reader hears that A lost the focus.
  EXPECT_TRUE(std::any_of(backend.Invalidations.begin(), backend.Invalidations.end(),
                          [&](const auto& i) { return i.Rect == A->BoundsRect(); }));
  EXPECT_EQ(backend.AccessibilityNotes,
            (std::vector<TRecordingBackend::TAccessibilityNote>{{A, TAccessibleChange::State}}));

  backend.AccessibilityNotes.clear();
  C->SetFocus();
  EXPECT_EQ(backend.AccessibilityNotes,
            (std::vector<TRecordingBackend::TAccessibilityNote>{{C, TAccessibleChange::Focus}}));

  // A label takes no focus, asked or not.
  L->SetFocus();
  EXPECT_EQ(form->FocusedControl(), C);
}

TEST_F(FocusOrder, TheFocusedGraphicControlHearsKeysBeforeTheDialog) {
  B->setDefault(true);
  D->setCancel(true);
  A->SetFocus();
  // A uses Enter: the default button is not pressed.
  EXPECT_TRUE(form->KeyPress(VK_RETURN, {}));
  // A lets Escape go: the cancel button answers it.
  EXPECT_TRUE(form->KeyPress(VK_ESCAPE, {}));
  EXPECT_EQ(A->keys, (std::vector<TKeyCode>{VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(clicked, std::vector<std::string>{"D"});

  // A focused button takes Enter itself; A hears nothing.
  F->SetFocus();
  EXPECT_TRUE(form->KeyPress(VK_RETURN, {}));
  EXPECT_EQ(A->keys.size(), 2u);
  EXPECT_EQ(clicked, (std::vector<std::string>{"D", "F"}));
}

TEST_F(FocusOrder, AGraphicControlLosesTheFocusWhenDisabledHiddenOrFreed) {
  B->setDefault(true);
  A->SetFocus();
  A->setEnabled(false);
  EXPECT_EQ(form->FocusedControl(), nullptr);
  EXPECT_TRUE(form->KeyPress(VK_RETURN, {}));
  EXPECT_TRUE(A->keys.empty());
  EXPECT_EQ(clicked, std::vector<std::string>{"B"});

  C->SetFocus();
  C->setVisible(false);
  EXPECT_EQ(form->FocusedControl(), nullptr);

  E->SetFocus();
  delete E;
  EXPECT_EQ(form->FocusedControl(), nullptr);
  EXPECT_TRUE(form->KeyPress(VK_TAB, {}));
  EXPECT_EQ(form->FocusedControl(), D);  // A is still disabled
}

TEST_F(Focus, TheFocusedControlPaintsADottedFrameOnItsEdge) {
  auto* spot = Add<TSpot>(form.get(), "Spot", 10, 5);
  spot->SetBounds(10, 5, 6, 4);
  auto paintedDots = [&] {
    TRecordingCanvasDevice device;
    TCanvas canvas(device);
    form->PaintWindow(canvas);
    std::vector<TRect> dots;
    for (const TDrawCall& c : device.CallsOf(Kind::Fill))
      if (c.Color == clWindowText) dots.push_back(c.rect);
    return dots;
  };
  EXPECT_TRUE(paintedDots().empty());
  spot->SetFocus();
  // A checkerboard of the 6 x 4 edge, clockwise from the top-left corner.
  const std::vector<TRect> expected{{10, 5, 11, 6}, {12, 5, 13, 6}, {14, 5, 15, 6}, {15, 6, 16, 7},
                                    {15, 8, 16, 9}, {13, 8, 14, 9}, {11, 8, 12, 9}, {10, 7, 11, 8}};
  EXPECT_EQ(paintedDots(), expected);
  spot->setEnabled(false);
  EXPECT_TRUE(paintedDots().empty());
}

TEST_F(Focus, ADisabledControlTakesNoMouseInputAndShowsTheCursorBeneath) {
  form->setCursor(crDefault);
  auto* panel = Add<TPanel>(form.get(), "Panel");
  panel->setCursor(crCross);
  auto* spot = Add<TSpot>(panel, "Spot");
  spot->setCursor(crHandPoint);
  std::vector<std::string> events;
  spot->setOnMouseDown(TMouseEvent([&](TObject*, TMouseButton b, TShiftState, int, int) {
    events.push_back(b == mbRight ? "right down" : "down");
  }));
  spot->setOnClick(TNotifyEvent([&](TObject*) { events.push_back("click"); }));

  spot->DoMouseDown(mbLeft, {}, 1, 1);
  spot->DoMouseUp(mbLeft, {}, 1, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "click"}));
  EXPECT_EQ(spot->EffectiveCursor(), crHandPoint);

  spot->setEnabled(false);
  events.clear();
  spot->DoMouseDown(mbRight, {}, 1, 1);
  spot->DoMouseDown(mbLeft, {}, 1, 1);
  spot->DoMouseUp(mbLeft, {}, 1, 1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(spot->EffectiveCursor(), crCross);

  // Pressed, then disabled, then enabled again: the release is no click.
  spot->setEnabled(true);
  spot->DoMouseDown(mbLeft, {}, 1, 1);
  spot->setEnabled(false);
  spot->setEnabled(true);
  events.clear();
  spot->DoMouseUp(mbLeft, {}, 1, 1);
  EXPECT_TRUE(events.empty());

  panel->setEnabled(false);
  EXPECT_EQ(spot->EffectiveCursor(), crDefault);
}

namespace {
// A desktop in a dark theme.
class TDarkBackend : public TRecordingBackend {
 public:
  std::optional<TColor> SystemColor(int index) override {
    if (index == (clBtnFace & 0xFF)) return 0x202020;
    if (index == (clWindowText & 0xFF)) return 0xE0E0E0;
    return TRecordingBackend::SystemColor(index);
  }
};
}  // namespace

TEST(SystemColours, ComeFromTheBackendInUse) {
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
  {
    TDarkBackend dark;
    TScopedBackend use(dark);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x202020);
    EXPECT_EQ(ColorToRGB(clWindowText), 0xE0E0E0);
    EXPECT_EQ(ColorToRGB(clHighlight), 0xD77800);  // the fixed theme where the desktop says nothing
    EXPECT_EQ(ColorToRGB(clBlue), clBlue);         // plain colours stay what they are
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);

    // A form in clBtnFace paints dark.
    TForm form(nullptr);
    TBitmap picture;
    picture.SetSize(4, 4);
    TRecordingCanvasDevice device(&picture);
    TCanvas canvas(device);
    form.PaintWindow(canvas, {0, 0, 4, 4});
    EXPECT_EQ(picture.Pixel(1, 1), 0x202020);
  }
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
}
