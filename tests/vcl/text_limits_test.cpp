// Text at the limits a form file may reach: megabytes of caption, half a
// million lines, the tallest font. Sizes are computed without overflow and
// clamped to the coordinate limit (the sanitizer build stops at any signed
// overflow), and only what can be seen is measured in full and drawn.
// Null-backend metrics: at font height -11 a character is 6 pixels wide and
// a line 13 high; at 4096 a character is 2049 wide and a line 4098 high.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "support/recording_backend.h"
#include "vcl/backend.h"
#include "vcl/comctrls.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

using namespace vcl;
using Kind = TDrawCall::Kind;

namespace {

// A window of 800 x 600 pixels: what can be seen ends at its edges.
class TWindowDevice : public TRecordingCanvasDevice {
 public:
  std::optional<TRect> VisibleBounds() const override { return TRect{0, 0, 800, 600}; }
};

class TextLimits : public testing::Test {
 protected:
  void SetUp() override {
    RegisterFrameworkClasses();
    canvas.Font()->setHeight(-11);
    canvas.Brush()->setStyle(bsClear);
  }
  int Draw(const std::string& text, TRect rect, unsigned flags) {
    return canvas.DrawText(text, rect, flags);
  }
  std::size_t Runs() const { return device.CallsOf(Kind::Text).size(); }

  TRecordingBackend backend;
  TScopedBackend use{backend};
  TWindowDevice device;
  TCanvas canvas{device};
};

TEST_F(TextLimits, SizesPastAnIntAreClampedToTheCoordinateLimit) {
  TFont tallest;
  tallest.setHeight(MaxFontHeight);
  // 2049 pixels a character: a megabyte of them is past 2^31.
  EXPECT_EQ(CurrentBackend().TextExtent(tallest, std::string(1 << 20, 'x')).Width, MaxCoordinate);

  // As many line breaks as a form's text may hold, at the tallest font, read
  // from a form file: half a million lines of 4098 pixels are past 2^31.
  std::string form =
      "object F: TForm\n  object L: TLabel\n    Font.Height = 4096\n"
      "    ParentFont = False\n    Caption = 'a'";
  for (std::int64_t i = 1; i < MaxFormText; ++i) form += "#10";
  form += "\n  end\nend\n";
  std::unique_ptr<TComponent> read(ReadComponentFromText(form, nullptr));
  const auto& label = dynamic_cast<const TLabel&>(*read->FindComponent("L"));
  EXPECT_EQ(label.Height(), MaxCoordinate);

  TRect calc{0, 0, 0, 0};
  canvas.Font()->setHeight(MaxFontHeight);
  EXPECT_EQ(canvas.DrawText(std::string(563058, '\n'), calc, DT_CALCRECT), MaxCoordinate);
  EXPECT_EQ(calc.Bottom, MaxCoordinate);

  // Tabs wider than the coordinate limit, added up.
  TPageControl pages(nullptr);
  pages.Font()->setHeight(MaxFontHeight);
  for (int i = 0; i < 3; ++i) {
    auto* sheet = new TTabSheet(&pages);
    sheet->setPageControl(&pages);
    sheet->setCaption(std::string(1 << 20, 'x'));
  }
  EXPECT_EQ(pages.TabRect(2).Left, MaxCoordinate);
}

TEST_F(TextLimits, ALineIsDrawnOnlyAsFarAsItCanBeSeen) {
  const std::string text(MaxFormFileSize, 'x');
  Draw(text, {0, 0, MaxCoordinate, 20}, DT_LEFT);
  // 800 pixels hold 134 characters; a few more may be drawn, not megabytes.
  const std::string drawn = device.DrawnText();
  EXPECT_GE(drawn.size(), 134u);
  EXPECT_LT(drawn.size(), 1024u);
  EXPECT_EQ(drawn, text.substr(0, drawn.size()));

  // The same through a kept text, and from a rectangle that starts inside.
  device.Calls.clear();
  TKeptText kept;
  TRect rect{700, 0, MaxCoordinate, 20};
  canvas.DrawText(text, rect, DT_LEFT, kept);
  EXPECT_GE(device.DrawnText().size(), 17u);
  EXPECT_LT(device.DrawnText().size(), 1024u);
}

TEST_F(TextLimits, ALineCutWhereItLeavesSightKeepsTheAccentsOfItsLastLetter) {
  // Letters each followed by a combining accent, too long to be measured
  // whole: the line is cut where a prefix first reaches past the window.
  std::string text;
  for (int i = 0; i < 400; ++i) text += "e\xCC\x81";
  Draw(text, {0, 0, MaxCoordinate, 20}, DT_LEFT);
  const std::string drawn = device.DrawnText();
  EXPECT_LT(drawn.size(), text.size());
  EXPECT_GE(drawn.size(), 3u * 800 / 12);
  EXPECT_EQ(drawn, text.substr(0, drawn.size()));
  EXPECT_EQ(drawn.size() % 3, 0u) << "cut between a letter and its accent";
}

TEST_F(TextLimits, AnEllipsisIsFoundWithoutMeasuringTheWholeLine) {
  // 700 pixels: 113 characters and "..." (6 each) fit, 114 do not.
  const std::string text = "&" + std::string(MaxFormFileSize, 'x');
  Draw(text, {0, 0, 700, 20}, DT_END_ELLIPSIS);
  EXPECT_EQ(device.DrawnText(), std::string(113, 'x') + "...");
  // An ellipsis beyond what can be seen is not looked for.
  device.Calls.clear();
  Draw(text, {0, 0, MaxCoordinate, 20}, DT_END_ELLIPSIS);
  EXPECT_LT(device.DrawnText().size(), 1024u);
  EXPECT_EQ(device.DrawnText().find("..."), std::string::npos);
}

TEST_F(TextLimits, LinesBelowWhatCanBeSeenAreNeitherMeasuredNorDrawn) {
  std::string lines;
  for (int i = 0; i < 1000000; ++i) lines += "line\n";
  // 600 pixels hold 47 lines of 13; the height of all of them is clamped.
  EXPECT_EQ(Draw(lines, {0, 0, 800, MaxCoordinate}, DT_LEFT), MaxCoordinate);
  EXPECT_EQ(Runs(), 47u);
  device.Calls.clear();
  canvas.Font()->setHeight(MaxFontHeight);
  EXPECT_EQ(Draw(lines, {0, -100, 800, MaxCoordinate}, DT_LEFT), MaxCoordinate);
  EXPECT_EQ(Runs(), 1u);
}

}  // namespace
