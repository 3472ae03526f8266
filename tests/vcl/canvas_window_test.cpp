// Window painting, hit testing and the framework's calls through the backend
// seam, observed on the headless backend.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

using namespace vcl;
using Kind = TDrawCall::Kind;

namespace {

// Fills its client area with its colour and logs its name, so order and
// placement show in the recording.
class TSwatch : public TGraphicControl {
 public:
  // The log is not owned: Paint appends this control's name to it on every paint, so the vector
  // has to outlive each paint the control makes.
  TSwatch(TComponent* owner, std::vector<std::string>* log) : TGraphicControl(owner), FLog(log) {}

 protected:
  // The name is logged before anything is drawn, so the log keeps paint order even for a control
  // whose fill is clipped away. The fill uses client coordinates, yet the recorded rect is in the
  // form's terms: a swatch at {10, 10, 60, 40} records exactly that rect.
  void Paint() override {
    FLog->push_back(Name());
    Canvas()->Brush()->setColor(Color());
    Canvas()->FillRect(ClientRect());
  }

 private:
  std::vector<std::string>* FLog;
};

// Runs a handler from its paint, as a control whose paint fires an event does.
class TPaintHook : public TSwatch {
 public:
  using TSwatch::TSwatch;
  // Empty unless a test sets it. When set, it runs after every paint of this control.
  std::function<void()> OnPaint;

 protected:
  void Paint() override {
    // The base paint runs first, so the name is already logged before the handler can free this
    // control.
    TSwatch::Paint();
    // A copy: the handler may free this control, and the handler with it.
    if (const auto handler = OnPaint) handler();
  }
};

// Members are built in declaration order and freed in reverse. So the recording backend is in use
// before the form is made, and the form, with every control it owns, is freed before the backend
// is swapped back.
class WindowTest : public ::testing::Test {
 protected:
  TRecordingBackend backend;
  TScopedBackend use{backend};
  // The form owns every control the tests make, so replacing or resetting it frees them all.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  std::vector<std::string> painted;

  // The new swatch is owned by the form but painted by `parent`, which may be a panel. The TRect
  // is turned into left, top, width and height: {10, 10, 60, 40} becomes 10, 10, 50, 30. The
  // parent is set last, once the control is fully set up.
  TSwatch* Swatch(TWinControl* parent, const char* name, TRect r, TColor color) {
    auto* s = new TSwatch(form.get(), &painted);
    s->setName(name);
    s->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    s->setColor(color);
    s->setParent(parent);
    return s;
  }
};

TEST_F(WindowTest, PaintsBackgroundThenChildrenInZOrderAtTheirPlaces) {
  form->SetBounds(0, 0, 200, 100);
  Swatch(form.get(), "Below", {10, 10, 60, 40}, clRed);
  Swatch(form.get(), "Above", {30, 20, 70, 50}, clBlue);
  auto* panel = new TPanel(form.get());
  panel->SetBounds(100, 10, 80, 60);
  panel->setBevelOuter(bvNone);
  panel->setColor(clAqua);
  panel->setParent(form.get());
  Swatch(panel, "Inside", {5, 6, 15, 16}, clLime);
  Swatch(form.get(), "Hidden", {0, 0, 10, 10}, clBlack)->setVisible(false);

  TRecordingCanvasDevice device;
  TCanvas canvas(device);
  form->PaintWindow(canvas);

  // Hidden is invisible, so it never paints and is missing from the log.
  EXPECT_EQ(painted, (std::vector<std::string>{"Below", "Above", "Inside"}));
  const auto fills = device.CallsOf(Kind::Fill);
  // The five fills are the form's background, Below, Above, the panel's own colour and Inside.
  ASSERT_EQ(fills.size(), 5u);
  EXPECT_EQ(fills[0].rect, (TRect{0, 0, 200, 100}));
  EXPECT_EQ(fills[0].Color, clBtnFace);
  EXPECT_EQ(fills[1].rect, (TRect{10, 10, 60, 40}));
  EXPECT_EQ(fills[2].rect, (TRect{30, 20, 70, 50}));
  EXPECT_EQ(fills[3].Color, clAqua);
  // The panel's SetBounds(100, 10, 80, 60) gives right 100 + 80 = 180 and bottom 10 + 60 = 70.
  EXPECT_EQ(fills[3].rect, (TRect{100, 10, 180, 70}));
  // Nested: panel origin plus the child's place, clipped to the child.
  EXPECT_EQ(fills[4].rect, (TRect{105, 16, 115, 26}));
  EXPECT_EQ(fills[4].clip, (TRect{105, 16, 115, 26}));
}

// A handler run by a paint may free the control painting, free or move
// controls not yet painted, or add new ones; the paint goes on with the
// children that are still there and never touches a freed one. Few children
// are scanned, many are looked up in the window's index: both are covered.
TEST_F(WindowTest, APaintHandlerMayFreeOrMoveControls) {
  // Each act is what S1's handler does while S2 and the children after it are still waiting to be
  // painted.
  enum class TAct { FreeSelf, FreeNext, MoveNext, AddOne };
  for (const int count : {3, 40})
    for (const TAct act : {TAct::FreeSelf, TAct::FreeNext, TAct::MoveNext, TAct::AddOne}) {
      SCOPED_TRACE(testing::Message() << count << " children, case " << static_cast<int>(act));
      // Each case builds a fresh form, so freeing the old one takes the previous case's children,
      // moved or added ones included, with it.
      form = std::make_unique<TForm>(nullptr);
      form->SetBounds(0, 0, 400, 400);
      painted.clear();
      // This panel is owned by the form but has no parent, so a child moved into it leaves the
      // form's paint list without being freed.
      auto* elsewhere = new TPanel(form.get());
      std::vector<std::string> expected;
      TPaintHook* hook = nullptr;
      for (int i = 0; i < count; ++i) {
        const std::string name = "S" + std::to_string(i);
        auto* s = new TPaintHook(form.get(), &painted);
        s->setName(name);
        // Ten per row, 30 pixels apart and 20 pixels square, so none overlap: child 13, for
        // example, sits at (90, 30).
        s->SetBounds((i % 10) * 30, (i / 10) * 30, 20, 20);
        s->setParent(form.get());
        expected.push_back(name);
        // The hook is S1, so its handler runs after S0 and S1 have logged and before S2 is
        // painted.
        if (i == 1) hook = s;
      }
      auto* next = static_cast<TControl*>(form->FindComponent("S2"));
      ASSERT_NE(next, nullptr);
      // Captures are by reference, so deleting the hook in FreeSelf frees this std::function while
      // it runs. TPaintHook calls a copy of it, which keeps the closure alive until it returns.
      hook->OnPaint = [&, act] {
        switch (act) {
          case TAct::FreeSelf:
            delete hook;
            break;
          case TAct::FreeNext:
            delete next;
            break;
          case TAct::MoveNext:
            next->setParent(elsewhere);
            break;
          case TAct::AddOne: {
            // The late control is left out of `expected`, so the test requires that a control
            // added during a paint is not painted in that same pass.
            auto* late = new TPaintHook(form.get(), &painted);
            late->SetBounds(0, 0, 20, 20);
            late->setParent(form.get());
            break;
          }
        }
      };
      // Only S2 drops out of the log. In FreeSelf, S1 stays because it logged its name before its
      // handler freed it.
      if (act == TAct::FreeNext || act == TAct::MoveNext) expected.erase(expected.begin() + 2);
      TRecordingCanvasDevice device;
      TCanvas canvas(device);
      form->PaintWindow(canvas);
      EXPECT_EQ(painted, expected);
    }
}

// An opaque control painted later hides what lies under it: a large one cuts
// what is painted below it to the part it leaves, a small one (such as a link
// stacked on others) hides only what it holds whole. Transparent ones hide
// nothing.
TEST_F(WindowTest, OpaqueControlsHideWhatLiesUnderThem) {
  struct TCase {
    const char* what;
    TRect below;
    TRect above;
    bool opaque;
    std::vector<std::string> painted;
    TRect belowClip;  // where the one below may paint, in the form's terms
  };
  // Worked case for "large, over its right part": Above covers x from 100 upward, so Below may
  // paint only {0, 0, 100, 200}. When Above holds Below whole, Below is skipped entirely. In the
  // half-over case, Below keeps its full rect as its clip.
  const TCase cases[] = {
      {"small, holds it whole", {10, 10, 60, 30}, {10, 10, 60, 30}, true, {"Above"}, {}},
      {"small, holds it with room", {12, 12, 40, 20}, {10, 10, 60, 30}, true, {"Above"}, {}},
      {"small, half over it",
       {10, 10, 60, 30},
       {30, 10, 80, 30},
       true,
       {"Below", "Above"},
       {10, 10, 60, 30}},
      {"transparent",
       {10, 10, 60, 30},
       {10, 10, 60, 30},
       false,
       {"Below", "Above"},
       {10, 10, 60, 30}},
      {"large, over its right part",
       {0, 0, 300, 200},
       {100, 0, 400, 300},
       true,
       {"Below", "Above"},
       {0, 0, 100, 200}},
      {"large, holds it whole", {150, 10, 200, 30}, {100, 0, 400, 300}, true, {"Above"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    painted.clear();
    Swatch(form.get(), "Below", c.below, clRed);
    TSwatch* above = Swatch(form.get(), "Above", c.above, clBlue);
    // The style is read, changed and written back. The transparent case writes it back unchanged.
    TControlStyle style = above->ControlStyle();
    if (c.opaque) style.Include(csOpaque);
    above->setControlStyle(style);

    TRecordingCanvasDevice device;
    TCanvas canvas(device);
    form->PaintWindow(canvas);

    EXPECT_EQ(painted, c.painted);
    // The fills are the form's background, Below and Above, so fills[1] is Below's.
    if (c.painted.size() == 2) {
      const auto fills = device.CallsOf(Kind::Fill);
      ASSERT_EQ(fills.size(), 3u);
      EXPECT_EQ(fills[1].clip, c.belowClip);
    }
  }
}

TEST_F(WindowTest, LabelDrawsItsCaptionOverItsColourUnlessTransparent) {
  auto* label = new TLabel(form.get());
  label->setParent(form.get());
  label->SetBounds(10, 20, 50, 15);
  // With AutoSize off, the label keeps its 50 x 15 bounds, which gives the expected fill {10, 20,
  // 60, 35}.
  label->setAutoSize(false);
  label->setCaption("&Name");
  label->setColor(clYellow);
  TRecordingCanvasDevice device;
  TCanvas canvas(device);
  form->PaintWindow(canvas);
  auto fills = device.CallsOf(Kind::Fill);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].rect, (TRect{10, 20, 60, 35}));
  EXPECT_EQ(fills[1].Color, clYellow);
  // The ampersand marks the accelerator and is not drawn.
  EXPECT_EQ(device.DrawnText(), "Name");

  label->setTransparent(true);
  // The same device is reused, so its old calls are cleared to leave only the second paint for
  // CallsOf.
  device.Calls.clear();
  form->PaintWindow(canvas);
  EXPECT_EQ(device.CallsOf(Kind::Fill).size(), 1u);
  for (const TDrawCall& r : device.CallsOf(Kind::Text)) EXPECT_FALSE(r.background.has_value());
}

TEST_F(WindowTest, ALabelTooNarrowForItsTextEndsItInAnEllipsisWhenAskedTo) {
  auto* label = new TLabel(form.get());
  label->setParent(form.get());
  label->setAutoSize(false);
  label->setCaption("www.example.org/a/long/path");
  // This is the caption's full width in the label's font as the backend measures it. The rows sit
  // exactly at that width and one pixel short of it.
  const int whole = CurrentBackend().TextExtent(*label->Font(), label->Caption()).Width;
  const struct {
    int width;
    TEllipsisPosition ellipsis;
    bool fits;
    bool cut;  // drawn ending in "..."
  } rows[] = {
      {whole, epEndEllipsis, true, false},
      {whole - 1, epEndEllipsis, false, true},
      {whole - 1, epNone, false, false},  // clipped at the edge, as before
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + (row.ellipsis == epNone ? " epNone" : " epEnd"));
    label->SetBounds(10, 20, row.width, 15);
    label->setEllipsisPosition(row.ellipsis);
    EXPECT_EQ(label->TextFits(), row.fits);
    TRecordingCanvasDevice device;
    TCanvas canvas(device);
    form->PaintWindow(canvas);
    const std::string drawn = device.DrawnText();
    // A cut text must be longer than three characters and end in "...". An uncut one must be the
    // whole caption: with epNone, a label that is too narrow clips the text instead of shortening
    // it.
    EXPECT_EQ(drawn.size() > 3 && drawn.compare(drawn.size() - 3, 3, "...") == 0, row.cut) << drawn;
    if (!row.cut) {
      EXPECT_EQ(drawn, label->Caption());
    }
  }
}

// Low and High overlap on {20, 20, 40, 40}. High was created later, so it lies above.
TEST_F(WindowTest, HitTestFindsTheDeepestTopmostControl) {
  auto* panel = new TPanel(form.get());
  panel->SetBounds(50, 50, 100, 100);
  panel->setParent(form.get());
  auto* inside = Swatch(panel, "Inside", {10, 10, 30, 30}, clRed);
  auto* low = Swatch(form.get(), "Low", {0, 0, 40, 40}, clRed);
  auto* high = Swatch(form.get(), "High", {20, 20, 45, 45}, clRed);
  const struct {
    TPoint at;
    TControl* control;
    TPoint local;
  } cases[] = {
      {{5, 5}, low, {5, 5}},
      {{25, 25}, high, {5, 5}},
      {{65, 70}, inside, {5, 10}},
      {{55, 55}, panel, {5, 5}},
      {{300, 200}, form.get(), {300, 200}},
  };
  // Traces: (25, 25) hits High, and 25 - 20 gives local (5, 5). (65, 70) hits Inside, which sits
  // at panel 50 + 10 = 60 on both axes, so local is (5, 10). (55, 55) misses Inside and lands on
  // the panel. A point over no child returns the form itself, with the point unchanged.
  for (const auto& c : cases) {
    const THitTest hit = form->HitTest(c.at);
    EXPECT_EQ(hit.Control, c.control) << c.at.X << "," << c.at.Y;
    EXPECT_EQ(hit.Local, c.local) << c.at.X << "," << c.at.Y;
  }
  // A control with no cursor of its own takes its parent's. Inside shows the panel's crCross, and
  // Low shows the form's crDefault.
  high->setCursor(crHandPoint);
  panel->setCursor(crCross);
  EXPECT_EQ(high->EffectiveCursor(), crHandPoint);
  EXPECT_EQ(inside->EffectiveCursor(), crCross);
  EXPECT_EQ(low->EffectiveCursor(), crDefault);
}

TEST_F(WindowTest, ChildInvalidationReachesThePlatformAsTheCoveredRectangle) {
  auto* panel = new TPanel(form.get());
  panel->SetBounds(50, 40, 100, 100);
  panel->setParent(form.get());
  auto* direct = Swatch(form.get(), "Direct", {10, 20, 30, 40}, clRed);
  auto* nested = Swatch(panel, "Nested", {1, 2, 3, 4}, clRed);
  // Invalidations made while the controls were built are dropped, so only the three below are
  // counted.
  backend.Invalidations.clear();
  direct->Invalidate();
  nested->Invalidate();
  form->Invalidate();
  ASSERT_EQ(backend.Invalidations.size(), 3u);
  // Each request names the form as the window, even the one for the control inside the panel.
  for (const auto& inv : backend.Invalidations) EXPECT_EQ(inv.Window, form.get());
  EXPECT_EQ(backend.Invalidations[0].Rect, (TRect{10, 20, 30, 40}));
  // Only what the nested control covers, in the form's terms.
  EXPECT_EQ(backend.Invalidations[1].Rect, (TRect{51, 42, 53, 44}));
  EXPECT_EQ(backend.Invalidations[2].Rect, form->ClientRect());
}

TEST_F(WindowTest, ModalLoopsTakeScriptedResults) {
  form->setName("Dialog");
  // Each scripted entry is taken for one modal run. It sees the form while it is listed as shown,
  // and its return value becomes the result.
  backend.ModalScript.push_back([&](TForm& f) {
    EXPECT_EQ(&f, form.get());
    EXPECT_EQ(backend.ShownForms, std::vector<TForm*>{form.get()});
    return mrOk;
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->ModalResult(), mrOk);
  // Once the loop ends, the form is no longer listed as shown.
  EXPECT_TRUE(backend.ShownForms.empty());
  // Nothing scripted: the dialog is cancelled.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(backend.ModalForms, (std::vector<std::string>{"Dialog", "Dialog"}));
}

TEST_F(WindowTest, AFormFreedInsideItsModalLoopIsNotTouchedAgain) {
  // The script frees the form, so the fixture gives up its pointer and frees nothing at teardown.
  TForm* dialog = form.release();
  backend.ModalScript.push_back([](TForm& f) {
    delete &f;
    return mrOk;
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(backend.ShownForms.empty());
}

TEST_F(WindowTest, MessageBoxesAndPopupsGoToTheBackend) {
  backend.MessageBoxAnswers.push_back(TMessageAnswer::No);
  // The queued answer No comes back as IDNO. The owner value is only recorded, and read back
  // below.
  EXPECT_EQ(MessageBox(7, "Really?", "Title", MB_ICONINFORMATION), IDNO);
  // The second recorded box. It takes no queued answer.
  ShowMessage("Done");
  ASSERT_EQ(backend.MessageBoxes.size(), 2u);
  EXPECT_EQ(backend.MessageBoxes[0].Owner, 7);
  EXPECT_EQ(backend.MessageBoxes[0].Caption, "Title");
  EXPECT_EQ(backend.MessageBoxes[1].Text, "Done");

  TPopupMenu menu(nullptr);
  // The separator is wired to `copied` as well, so `copied` staying 0 shows that neither the
  // separator nor Copy ran.
  int opened = 0, copied = 0;
  for (auto [caption, counter] :
       {std::pair{"&Open", &opened}, std::pair{"-", &copied}, std::pair{"&Copy", &copied}}) {
    auto* item = new TMenuItem(&menu);
    item->setCaption(caption);
    item->setOnClick(TNotifyEvent([counter](TObject*) { ++*counter; }));
    menu.Items()->Add(item);
  }
  // The choice is matched by the caption as set, ampersand included.
  backend.QueuePopupChoice("&Open");
  menu.Popup(10, 20);
  menu.Popup(30, 40);  // closed with nothing chosen
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(copied, 0);
  ASSERT_EQ(backend.Popups.size(), 2u);
  EXPECT_EQ(backend.Popups[0].At, (TPoint{10, 20}));
  EXPECT_EQ(backend.Popups[0].Captions, (std::vector<std::string>{"&Open", "-", "&Copy"}));
}

TEST_F(WindowTest, ShowCloseAndFreeTellThePlatform) {
  form->Show();
  EXPECT_EQ(backend.ShownForms, std::vector<TForm*>{form.get()});
  form->Close();
  EXPECT_TRUE(backend.ShownForms.empty());
  form->Show();
  // Freeing a shown form also takes it off the shown list.
  form.reset();
  EXPECT_TRUE(backend.ShownForms.empty());
}

}  // namespace
