// Transparent controls stacked deeper than MaxStackedLayers: a window draws
// them only where fewer lie over them, so that the area it draws stays within
// a bounded multiple of its own, and draws every control under fewer layers
// whole. Observed with a device that reports ink and adds up the area each
// colour fills.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/forms.h"
#include "vcl/limits.h"

using namespace vcl;

namespace {

// Fills its client area with its colour.
class TSolid : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->setColor(Color());
    Canvas()->FillRect(ClientRect());
  }
};

std::int64_t Area(const TRect& r) {
  return r.Empty() ? 0 : std::int64_t{r.Width()} * r.Height();
}

// Keeps the clip as pieces and adds up, per colour, the area filled within
// them; between BeginInk and EndInk it records boxes instead.
class TAreaDevice : public TCanvasDevice {
 public:
  std::map<TColor, std::int64_t> Filled;
  int InkRecordings = 0;

  void FillRect(const TRect& rect, TColor color) override {
    const TRect r = rect.Offset(FState.Origin.X, FState.Origin.Y);
    if (FInk != nullptr) {
      TRect box = r;
      if (FState.Clip) box = box.Intersection(Bounds(*FState.Clip));
      if (!box.Empty()) FInk->push_back(box.Offset(-FInkOrigin.X, -FInkOrigin.Y));
      return;
    }
    if (!FState.Clip) {
      Filled[color] += Area(r);
      return;
    }
    for (const TRect& piece : *FState.Clip) Filled[color] += Area(r.Intersection(piece));
  }
  void DrawTextRun(TPoint, std::string_view, const TFont&, std::optional<TColor>) override {}
  void DrawBitmap(TPoint, const TBitmap&, std::optional<TColor>) override {}
  void Save() override { FSaved.push_back(FState); }
  void Restore() override {
    if (FSaved.empty()) return;
    FState = FSaved.back();
    FSaved.pop_back();
  }
  void Translate(int dx, int dy) override {
    FState.Origin.X += dx;
    FState.Origin.Y += dy;
  }
  void IntersectClip(const TRect& rect) override { IntersectClip(std::vector<TRect>{rect}); }
  void IntersectClip(const std::vector<TRect>& pieces) override {
    std::vector<TRect> cut;
    for (const TRect& p : pieces) {
      const TRect r = p.Offset(FState.Origin.X, FState.Origin.Y);
      if (!FState.Clip) {
        cut.push_back(r);
        continue;
      }
      for (const TRect& q : *FState.Clip)
        if (const TRect both = r.Intersection(q); !both.Empty()) cut.push_back(both);
    }
    FState.Clip = cut;
  }
  bool BeginInk(std::vector<TRect>& boxes) override {
    if (FInk != nullptr) return false;
    FInk = &boxes;
    FInkOrigin = FState.Origin;
    ++InkRecordings;
    return true;
  }
  void EndInk() override { FInk = nullptr; }

 private:
  static TRect Bounds(const std::vector<TRect>& pieces) {
    TRect b;
    for (const TRect& p : pieces) b = b.Union(p);
    return b;
  }
  struct TState {
    TPoint Origin;
    std::optional<std::vector<TRect>> Clip;
  };
  TState FState;
  std::vector<TState> FSaved;
  std::vector<TRect>* FInk = nullptr;
  TPoint FInkOrigin;
};

class StackedLayersTest : public ::testing::Test {
 protected:
  TRecordingBackend backend;
  TScopedBackend use{backend};
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TAreaDevice device;

  void SetUp() override { form->SetBounds(0, 0, 640, 480); }

  // Placed above every control added before it; its colour names it.
  TSolid* Solid(TRect r, int color) {
    auto* s = new TSolid(form.get());
    s->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    s->setColor(static_cast<TColor>(color));
    s->setParent(form.get());
    return s;
  }

  std::int64_t FilledBy(int color) { return device.Filled[static_cast<TColor>(color)]; }

  void Paint() {
    device.Filled.clear();
    TCanvas canvas(device);
    form->PaintWindow(canvas);
  }
};

// Squares are 64 pixels on a form of this size; stacks here lie on them.
constexpr TRect kStack{0, 0, 192, 128};

TEST_F(StackedLayersTest, AStackWithinTheLimitIsDrawnWholeWithoutAskingForInk) {
  for (int i = 1; i <= MaxStackedLayers; ++i) Solid(kStack, i);
  Paint();
  for (int i = 1; i <= MaxStackedLayers; ++i) EXPECT_EQ(FilledBy(i), Area(kStack)) << i;
  EXPECT_EQ(device.InkRecordings, 0);
}

// The topmost MaxStackedLayers fill the stack's squares; those under them
// are drawn only where they reach beyond it, and one beside the stack is
// drawn whole however deep it lies.
TEST_F(StackedLayersTest, ControlsUnderTheLimitAreLeftOutOnlyWhereTheStackLies) {
  Solid({400, 300, 500, 400}, 1000);  // beside the stack, deepest
  Solid({0, 0, 320, 128}, 1001);      // reaches to the right of it
  Solid({100, 50, 150, 100}, 1002);   // wholly under it
  for (int i = 1; i <= 3 * MaxStackedLayers; ++i) Solid(kStack, i);
  Paint();
  for (int i = 3 * MaxStackedLayers; i > 2 * MaxStackedLayers; --i)
    EXPECT_EQ(FilledBy(i), Area(kStack)) << i;
  for (int i = 2 * MaxStackedLayers; i >= 1; --i) EXPECT_EQ(FilledBy(i), 0) << i;
  EXPECT_EQ(FilledBy(1000), Area({400, 300, 500, 400}));
  EXPECT_EQ(FilledBy(1001), Area({192, 0, 320, 128}));
  EXPECT_EQ(FilledBy(1002), 0);
}

// However they are stacked, the area drawn stays within MaxStackedLayers + 1
// times the window's, no control is drawn beyond its bounds or twice over,
// and the topmost control is drawn whole.
TEST_F(StackedLayersTest, TheAreaDrawnIsBoundedForAnyStack) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-100, 640), y(-100, 480), size(1, 700);
  std::vector<TRect> placed;
  for (int i = 1; i <= 2000; ++i) {
    const int left = x(random), top = y(random);
    placed.push_back({left, top, left + size(random), top + size(random)});
    Solid(placed.back(), i);
  }
  Paint();
  const TRect client{0, 0, 640, 480};
  std::int64_t total = 0;
  for (int i = 1; i <= 2000; ++i) {
    const std::int64_t own = Area(placed[static_cast<std::size_t>(i - 1)].Intersection(client));
    EXPECT_LE(FilledBy(i), own) << i;
    total += FilledBy(i);
  }
  EXPECT_EQ(FilledBy(2000), Area(placed.back().Intersection(client)));
  EXPECT_LE(total, std::int64_t{MaxStackedLayers + 1} * Area(client));
  // Without the limit they would have filled far more.
  std::int64_t unbounded = 0;
  for (const TRect& r : placed) unbounded += Area(r.Intersection(client));
  EXPECT_GT(unbounded, 4 * std::int64_t{MaxStackedLayers + 1} * Area(client));
}

}  // namespace
