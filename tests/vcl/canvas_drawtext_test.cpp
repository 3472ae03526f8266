// Text drawing and the canvas, on the recording device of the headless backend.
// Font height -11: every character is 6 pixels wide (7 bold), a line 13 high.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/backend.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/sysutils.h"

using namespace vcl;
using Kind = TDrawCall::Kind;

namespace {

// Every width and position expected below is a count of shown characters times kChar, and every
// height a count of lines times kLine, so each expected number can be traced back to the text;
// bold widens each character by one pixel.
constexpr int kChar = 6;
constexpr int kLine = 13;

// Members are built in declaration order, so the backend exists before `use` installs it for the
// fixture's lifetime, and the device exists before the canvas that draws on it.
class CanvasTest : public ::testing::Test {
 protected:
  TRecordingBackend backend;
  TScopedBackend use{backend};
  TRecordingCanvasDevice device;
  TCanvas canvas{device};

  // Height -11 is what makes kChar and kLine hold; a clear brush keeps runs free of a background
  // unless a test switches to bsSolid.
  void SetUp() override {
    canvas.Font()->setHeight(-11);
    canvas.Brush()->setStyle(bsClear);
  }
  // Only Kind::Text calls are runs: one per stretch of text with one style, so an underlined
  // prefix character splits a line into several runs.
  std::vector<TDrawCall> Runs() const { return device.CallsOf(Kind::Text); }
  // Returns DrawText's result, which the tests check as the height of the drawn lines.
  int Draw(const std::string& text, TRect rect, unsigned flags) {
    return canvas.DrawText(text, rect, flags);
  }
};

// `x` is relative to the drawing rectangle's left edge; the loop adds the rectangle's left of 10
// before comparing.
struct ExpectedRun {
  std::string text;
  bool underlined;
  int x;
};

// TextWidth measures the raw string: "&Open" counts its ampersand (5 characters, 30 pixels), and
// "äöü" counts 3 characters, not its 6 UTF-8 bytes.
TEST_F(CanvasTest, MetricsAreFixedPerCharacterAndCountTheAmpersand) {
  EXPECT_EQ(canvas.TextWidth("&Open"), 5 * kChar);
  EXPECT_EQ(canvas.TextWidth("äöü"), 3 * kChar);
  EXPECT_EQ(canvas.TextHeight("xY"), kLine);
  canvas.Font()->setStyle({fsBold});
  EXPECT_EQ(canvas.TextWidth("ab"), 2 * (kChar + 1));
}

// Traced cases: in "&&&x" the first pair becomes a literal "&" at 0 and the third ampersand
// underlines "x" at 6; a trailing "&" has nothing to underline and is dropped; "&Ä" underlines the
// whole two-byte character.
TEST_F(CanvasTest, AmpersandsUnderlineTheNextCharacterUnlessNoPrefix) {
  const struct {
    std::string text;
    unsigned flags;
    std::vector<ExpectedRun> runs;
  } cases[] = {
      {"&Open", 0, {{"O", true, 0}, {"pen", false, kChar}}},
      {"Save &As", 0, {{"Save ", false, 0}, {"A", true, 5 * kChar}, {"s", false, 6 * kChar}}},
      {"a&&b", 0, {{"a&b", false, 0}}},
      {"&&&x", 0, {{"&", false, 0}, {"x", true, kChar}}},
      {"end&", 0, {{"end", false, 0}}},
      {"&Ärger", 0, {{"Ä", true, 0}, {"rger", false, kChar}}},
      {"&Open", DT_NOPREFIX, {{"&Open", false, 0}}},
      {"a&&b", DT_NOPREFIX, {{"a&&b", false, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (c.flags ? " NOPREFIX" : ""));
    device.Calls.clear();
    // The rectangle starts at x 10, so a run left edge that ignored the rectangle would fail the
    // check below.
    Draw(c.text, {10, 0, 200, 20}, c.flags);
    const auto runs = Runs();
    // ASSERT rather than EXPECT, so the loop never indexes past the shorter of the two vectors.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      EXPECT_EQ(runs[i].fontStyle.Contains(fsUnderline), c.runs[i].underlined) << i;
      EXPECT_EQ(runs[i].rect.Left, 10 + c.runs[i].x) << i;
    }
  }
}

// DT_VCENTER and DT_BOTTOM apply only together with DT_SINGLELINE. With the rectangle 40 high,
// centring gives 5 + (40 - 13) / 2 = 5 + 13 = 18, and bottom gives 45 - 13 = 32.
TEST_F(CanvasTest, VerticalPlacementNeedsSingleLine) {
  const TRect rect{0, 5, 100, 45};
  const struct {
    unsigned flags;
    int top;
  } cases[] = {
      {0, 5},
      {DT_VCENTER, 5},
      {DT_BOTTOM, 5},
      {DT_VCENTER | DT_END_ELLIPSIS, 5},
      {DT_SINGLELINE, 5},
      {DT_SINGLELINE | DT_VCENTER, 5 + (40 - kLine) / 2},
      {DT_SINGLELINE | DT_BOTTOM, 45 - kLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    device.Calls.clear();
    Draw("Text", rect, c.flags);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].rect.Top, c.top);
    EXPECT_EQ(Runs()[0].rect.Left, 0);
  }
}

TEST_F(CanvasTest, LineBreaksStartNewLinesAndLongLinesAreNotWrapped) {
  // "\r\n", "\n" and a lone "\r" each count as exactly one break, so four lines result, line i at
  // top i * 13, and the returned height is 4 * 13 = 52.
  const int height = Draw("one\r\ntwo\nthree\rfour", {0, 0, 20, 100}, 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 4u);
  const char* texts[] = {"one", "two", "three", "four"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i].text, texts[i]);
    EXPECT_EQ(runs[i].rect.Top, i * kLine);
    EXPECT_EQ(runs[i].rect.Left, 0);
  }
  EXPECT_EQ(height, 4 * kLine);
  // "three" is wider than the 20 pixels but stays on its line.
  EXPECT_EQ(runs[2].rect.Width(), 5 * kChar);

  device.Calls.clear();
  // With DT_SINGLELINE the newline does not break the line, so one run is drawn.
  Draw("a\nb", {0, 0, 100, 100}, DT_SINGLELINE);
  EXPECT_EQ(Runs().size(), 1u);
}

// At 60 pixels ten characters fit: 16 characters are cut to 7 plus "..." (10 characters, 60
// pixels), and exactly 10 are left alone. At 65 pixels, 11 characters need 66 and are cut the same
// way. At 12 pixels even the ellipsis does not fit, yet it is what is drawn. Only the line that
// overflows is cut.
TEST_F(CanvasTest, EndEllipsisCutsLinesThatDoNotFit) {
  const struct {
    std::string text;
    int width;
    unsigned flags;
    std::vector<std::string> shown;
  } cases[] = {
      {"abcdefghijklmnop", 10 * kChar, DT_END_ELLIPSIS, {"abcdefg..."}},
      {"abcdefghij", 10 * kChar, DT_END_ELLIPSIS, {"abcdefghij"}},
      {"abcdefghijk", 10 * kChar + 5, DT_END_ELLIPSIS, {"abcdefg..."}},
      {"ääääääääääää", 10 * kChar, DT_END_ELLIPSIS, {"äääääää..."}},
      {"日本語のテキストです", 6 * kChar, DT_END_ELLIPSIS, {"日本語..."}},
      {"abcdef", 2 * kChar, DT_END_ELLIPSIS, {"..."}},
      {"short\nabcdefghijklmnop", 10 * kChar, DT_END_ELLIPSIS, {"short", "abcdefg..."}},
      {"abcdefghijklmnop", 10 * kChar, DT_END_ELLIPSIS | DT_VCENTER, {"abcdefg..."}},
      {"abcdefghijklmnop", 10 * kChar, 0, {"abcdefghijklmnop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    device.Calls.clear();
    Draw(c.text, {0, 0, c.width, 40}, c.flags);
    std::vector<std::string> shown;
    for (const TDrawCall& r : Runs()) {
      // A cut has to fall between characters; splitting a multi-byte character such as "ä" or a
      // CJK character would leave invalid UTF-8 here.
      EXPECT_TRUE(IsValidUtf8(r.text)) << r.text;
      shown.push_back(r.text);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(CanvasTest, EllipsisMeasuresTheShownTextAndDropsCutUnderlines) {
  // "&Open file" shows 9 characters: it fits 9 * kChar exactly.
  Draw("&Open file", {0, 0, 9 * kChar, 20}, DT_END_ELLIPSIS);
  // The width is judged on shown text: "&Open file" has 10 characters raw (60 pixels) but shows 9
  // (54), so it fits with no ellipsis.
  EXPECT_EQ(device.DrawnText(), "Open file");
  device.Calls.clear();
  // "abcdefghijk&l" shows 12 characters, too wide for 60 pixels; the underlined "l" falls in the
  // cut part, so no surviving run may carry an underline.
  Draw("abcdefghijk&l", {0, 0, 10 * kChar, 20}, DT_END_ELLIPSIS);
  for (const TDrawCall& r : Runs()) EXPECT_FALSE(r.fontStyle.Contains(fsUnderline)) << r.text;
  EXPECT_EQ(device.DrawnText(), "abcdefg...");
}

TEST_F(CanvasTest, TextIsClippedToItsRectangleUnlessNoClip) {
  // Judging from the expectations below, the guard moves the origin to (10, 20) and clips to a 50
  // by 30 area there, which is {10, 20, 60, 50} in device co-ordinates.
  TCanvas::TOriginGuard guard(canvas, 10, 20, 50, 30);
  Draw("clipped", {5, 5, 25, 15}, 0);
  ASSERT_EQ(Runs().size(), 1u);
  // Device co-ordinates: the origin applied, the clip narrowed to the rect.
  EXPECT_EQ(Runs()[0].rect.Left, 15);
  EXPECT_EQ(Runs()[0].rect.Top, 25);
  EXPECT_EQ(Runs()[0].clip, (TRect{15, 25, 35, 35}));

  device.Calls.clear();
  Draw("free", {5, 5, 25, 15}, DT_NOCLIP);
  // With DT_NOCLIP the clip is only the guard's area, not narrowed to the text rectangle.
  EXPECT_EQ(Runs()[0].clip, (TRect{10, 20, 60, 50}));
}

// Ten "W"s are 60 pixels wide but the rectangle is 18, so any red pixel at x 18 or beyond means
// the clip did not reach the pixels; the count guards against a test that passes because nothing
// was drawn.
TEST_F(CanvasTest, ClippedTextLeavesPixelsOutsideTheRectangleAlone) {
  TBitmap image;
  image.SetSize(100, 20);
  TRecordingCanvasDevice painter(&image);
  TCanvas c(painter);
  c.Font()->setHeight(-11);
  c.Font()->setColor(clRed);
  c.Brush()->setStyle(bsClear);
  TRect rect{0, 0, 3 * kChar, 20};
  c.DrawText("WWWWWWWWWW", rect, 0);
  int redInside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) {
      if (image.Pixel(x, y) != clRed) continue;
      EXPECT_LT(x, rect.Right) << x << "," << y;
      ++redInside;
    }
  EXPECT_GT(redInside, 0);
}

TEST_F(CanvasTest, CalcRectMeasuresWithoutDrawing) {
  TRect rect{3, 4, 5, 6};
  // "&&a" shows 2 characters and "bcd" shows 3, so the widest line is 18 pixels; the rectangle
  // keeps its top-left corner (3, 4) and grows to 3 + 18 by 4 + 26.
  const int height = canvas.DrawText("&&a\nbcd", rect, DT_CALCRECT);
  EXPECT_TRUE(Runs().empty());
  EXPECT_EQ(height, 2 * kLine);
  EXPECT_EQ(rect, (TRect{3, 4, 3 + 3 * kChar, 4 + 2 * kLine}));
}

TEST_F(CanvasTest, RunsCarryTheFontAndTheBrushDecidesTheBackground) {
  canvas.Font()->setName("Arial");
  canvas.Font()->setStyle({fsBold, fsItalic, fsStrikeOut});
  canvas.Font()->setColor(clGreen);
  Draw("&x", {0, 0, 50, 20}, 0);
  ASSERT_EQ(Runs().size(), 1u);
  const TDrawCall run = Runs()[0];
  EXPECT_EQ(run.fontName, "Arial");
  EXPECT_EQ(run.Color, clGreen);
  // The ampersand's underline is added to the font's own styles, and the run is bold, so it is
  // kChar + 1 wide.
  EXPECT_EQ(run.fontStyle, (TFontStyles{fsBold, fsItalic, fsStrikeOut, fsUnderline}));
  EXPECT_EQ(run.rect.Width(), kChar + 1);
  EXPECT_FALSE(run.background.has_value());

  device.Calls.clear();
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(clYellow);
  Draw("x", {0, 0, 50, 20}, DT_VCENTER);
  // A solid brush puts its colour behind the run; the Kind::DrawText call records the flags and
  // brush as DrawText received them.
  EXPECT_EQ(Runs()[0].background, clYellow);
  const auto note = device.CallsOf(Kind::DrawText);
  ASSERT_EQ(note.size(), 1u);
  EXPECT_EQ(note[0].flags, DT_VCENTER);
  EXPECT_EQ(note[0].brushColor, clYellow);
  EXPECT_EQ(note[0].brushStyle, bsSolid);
}

// Twice the width of the headless metrics: a text laid out under the other
// backend must be laid out again.
class TWideBackend : public TRecordingBackend {
 public:
  // Only the width is doubled, so a layout kept from the headless metrics would put ellipses and
  // centring in the wrong places under this backend.
  TSize TextExtent(const TFont& font, std::string_view text) override {
    const TSize size = TRecordingBackend::TextExtent(font, text);
    return {2 * size.Width, size.Height};
  }
};

// One kept text through a sequence of calls that change one thing at a time:
// each call draws exactly what DrawText without it draws, and returns the same.
TEST_F(CanvasTest, KeptTextDrawsWhatDrawTextDrawsThroughEveryChange) {
  TWideBackend wide;
  const struct {
    const char* what;
    std::string text;
    TRect rect;
    unsigned flags;
    int fontHeight;
    TFontStyles style;
    TColor colour;
    bool solid;
    bool wideBackend;
  } steps[] = {
      // clang-format off
      {"first", "www.example.com", {4, 0, 200, 17}, DT_VCENTER, -11, {fsUnderline}, clBlue, false, false},
      {"again", "www.example.com", {4, 0, 200, 17}, DT_VCENTER, -11, {fsUnderline}, clBlue, false, false},
      {"moved", "www.example.com", {40, 9, 236, 26}, DT_VCENTER, -11, {fsUnderline}, clBlue, false, false},
      {"colour", "www.example.com", {4, 0, 200, 17}, DT_VCENTER, -11, {fsUnderline}, clPurple, false, false},
      {"narrow", "www.example.com", {4, 0, 60, 17}, DT_VCENTER | DT_END_ELLIPSIS, -11, {fsUnderline}, clBlue, false, false},
      {"narrower", "www.example.com", {4, 0, 40, 17}, DT_VCENTER | DT_END_ELLIPSIS, -11, {fsUnderline}, clBlue, false, false},
      {"text", "www.example.org", {4, 0, 40, 17}, DT_VCENTER | DT_END_ELLIPSIS, -11, {fsUnderline}, clBlue, false, false},
      {"height", "www.example.org", {4, 0, 40, 17}, DT_VCENTER | DT_END_ELLIPSIS, -16, {fsUnderline}, clBlue, false, false},
      {"bold", "www.example.org", {4, 0, 40, 17}, DT_VCENTER | DT_END_ELLIPSIS, -16, {fsBold, fsUnderline}, clBlue, false, false},
      {"background", "www.example.org", {4, 0, 40, 17}, DT_VCENTER, -16, {}, clBlue, true, false},
      {"ampersands", "Save &As\n&&more", {0, 0, 300, 40}, 0, -11, {}, clBlack, true, false},
      {"single line", "Save &As\n&&more", {0, 0, 300, 40}, DT_SINGLELINE | DT_VCENTER, -11, {}, clBlack, false, false},
      {"centred", "Save &As", {0, 0, 300, 40}, DT_SINGLELINE | DT_CENTER, -11, {}, clBlack, false, false},
      {"other backend", "Save &As", {0, 0, 300, 40}, DT_SINGLELINE | DT_CENTER, -11, {}, clBlack, false, true},
      {"back again", "Save &As", {0, 0, 300, 40}, DT_SINGLELINE | DT_CENTER, -11, {}, clBlack, false, false},
      {"empty", "", {0, 0, 300, 40}, 0, -11, {}, clBlack, false, false},
      // clang-format on
  };
  // `redrawn` is a caller that knows when its text has not changed: it then
  // redraws what it kept without handing the text again.
  TRecordingCanvasDevice plainDevice, keptDevice, redrawnDevice;
  TCanvas plain(plainDevice), kept(keptDevice), redrawn(redrawnDevice);
  TKeptText keep, redrawKeep;
  {
    TRect r{0, 0, 100, 20};
    // An empty TKeptText has nothing to redraw: RedrawText reports false and records no call.
    EXPECT_FALSE(redrawn.RedrawText(r, 0, redrawKeep));  // nothing kept yet
    EXPECT_TRUE(redrawnDevice.Calls.empty());
  }
  // Points into `steps`, which outlives the loop, so each step can be compared with the one
  // before.
  const std::string* previous = nullptr;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The optional is destroyed at the end of the iteration, so the wide backend is in use only
    // for the step that asks for it.
    std::optional<TScopedBackend> other;
    if (step.wideBackend) other.emplace(wide);
    // All three canvases get identical font and brush settings, so the only difference left
    // between them is how the text reaches DrawText or RedrawText.
    for (TCanvas* c : {&plain, &kept, &redrawn}) {
      c->Font()->setHeight(step.fontHeight);
      c->Font()->setStyle(step.style);
      c->Font()->setColor(step.colour);
      c->Brush()->setColor(clYellow);
      c->Brush()->setStyle(step.solid ? bsSolid : bsClear);
    }
    plainDevice.Calls.clear();
    keptDevice.Calls.clear();
    redrawnDevice.Calls.clear();
    // Separate copies, because DrawText receives the rectangle by reference; the kept rectangle
    // must come back equal to the plain one.
    TRect plainRect = step.rect, keptRect = step.rect, redrawnRect = step.rect;
    const int plainHeight = plain.DrawText(step.text, plainRect, step.flags);
    EXPECT_EQ(kept.DrawText(step.text, keptRect, step.flags, keep), plainHeight);
    EXPECT_EQ(keptRect, plainRect);
    // Without this check, the comparisons below would pass trivially if nothing at all were
    // recorded.
    EXPECT_FALSE(plainDevice.Calls.empty());
    EXPECT_EQ(Describe(keptDevice.Calls), Describe(plainDevice.Calls));
    // For "again", "moved", "colour" and the other steps that keep the previous text, `redrawn`
    // hands no text, so RedrawText alone has to pick up the new rectangle, flags, font, brush and
    // backend.
    if (previous != nullptr && *previous == step.text)
      EXPECT_TRUE(redrawn.RedrawText(redrawnRect, step.flags, redrawKeep));
    else
      redrawn.DrawText(step.text, redrawnRect, step.flags, redrawKeep);
    EXPECT_EQ(Describe(redrawnDevice.Calls), Describe(plainDevice.Calls));
    previous = &step.text;
  }
}

// A device that can show nothing at all, as a window painted to learn
// its controls' sizes does.
class TUnseenDevice : public TRecordingCanvasDevice {
 public:
  bool Unseen = false;
  // An empty rectangle stands for a device where nothing shows; nullopt sets no limit.
  std::optional<TRect> VisibleBounds() const override {
    if (Unseen) return TRect{0, 0, 0, 0};
    return std::nullopt;
  }
};

// Drawn where nothing can be seen, a kept text draws nothing; seen again, it
// draws what DrawText draws, also when its text or rectangle changed unseen.
TEST_F(CanvasTest, KeptTextDrawnUnseenDrawsNothingAndThenWhatIsSeen) {
  const struct {
    const char* what;
    std::string text;
    TRect rect;
    bool unseen;
  } steps[] = {
      {"seen", "www.example.com", {4, 0, 60, 17}, false},
      {"unseen", "www.example.com", {4, 0, 60, 17}, true},
      {"seen again", "www.example.com", {4, 0, 60, 17}, false},
      {"unseen, new text", "www.example.net", {4, 0, 60, 17}, true},
      {"seen, new text", "www.example.net", {4, 0, 60, 17}, false},
      {"unseen, narrower", "www.example.net", {4, 0, 40, 17}, true},
      {"seen, narrower", "www.example.net", {4, 0, 40, 17}, false},
  };
  // The ellipsis flag makes the narrower steps change where the text is cut, and that change
  // happens while the device is unseen.
  constexpr unsigned kFlags = DT_VCENTER | DT_END_ELLIPSIS;
  TUnseenDevice plainDevice, keptDevice, redrawnDevice;
  TCanvas plain(plainDevice), kept(keptDevice), redrawn(redrawnDevice);
  for (TCanvas* c : {&plain, &kept, &redrawn}) {
    c->Font()->setHeight(-11);
    c->Font()->setStyle({fsUnderline});
    c->Brush()->setStyle(bsClear);
  }
  TKeptText keep, redrawKeep;
  const std::string* previous = nullptr;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Each step gives all three devices the same visibility and an empty record.
    for (TUnseenDevice* d : {&plainDevice, &keptDevice, &redrawnDevice}) {
      d->Unseen = step.unseen;
      d->Calls.clear();
    }
    TRect plainRect = step.rect, keptRect = step.rect, redrawnRect = step.rect;
    const int plainHeight = plain.DrawText(step.text, plainRect, kFlags);
    // Plain DrawText records text runs exactly when the device can be seen.
    EXPECT_EQ(plainDevice.CallsOf(Kind::Text).empty(), step.unseen);
    EXPECT_EQ(kept.DrawText(step.text, keptRect, kFlags, keep), plainHeight);
    EXPECT_EQ(Describe(keptDevice.Calls), Describe(plainDevice.Calls));
    // In "seen, new text" the previous step already held the new text, so `redrawn` calls
    // RedrawText; this passes only if the text taken while unseen was kept.
    if (previous != nullptr && *previous == step.text)
      EXPECT_TRUE(redrawn.RedrawText(redrawnRect, kFlags, redrawKeep));
    else
      redrawn.DrawText(step.text, redrawnRect, kFlags, redrawKeep);
    EXPECT_EQ(Describe(redrawnDevice.Calls), Describe(plainDevice.Calls));
    previous = &step.text;
  }
}

TEST_F(CanvasTest, FillRectHonoursTheBrushStyle) {
  canvas.Brush()->setColor(clBtnFace);
  // The brush is still bsClear from SetUp, so no fill is recorded; once bsSolid is set, one fill
  // in the brush colour is recorded.
  canvas.FillRect({0, 0, 10, 10});
  EXPECT_TRUE(device.CallsOf(Kind::Fill).empty());
  canvas.Brush()->setStyle(bsSolid);
  canvas.FillRect({0, 0, 10, 10});
  ASSERT_EQ(device.CallsOf(Kind::Fill).size(), 1u);
  EXPECT_EQ(device.CallsOf(Kind::Fill)[0].Color, clBtnFace);
}

TEST_F(CanvasTest, UnderlineAndBackgroundReachThePixels) {
  TBitmap image;
  image.SetSize(40, 20);
  TRecordingCanvasDevice painter(&image);
  TCanvas c(painter);
  c.Font()->setHeight(-11);
  c.Font()->setColor(clBlue);
  c.Brush()->setColor(clYellow);
  TRect rect{0, 0, 40, 20};
  // The brush style is left at the canvas default here, and the yellow pixel at (0, 0) shows that
  // the default fills behind the text.
  c.DrawText("a&b", rect, 0);
  // The cell behind the text is filled, the rest is not.
  EXPECT_EQ(image.Pixel(0, 0), clYellow);
  // "a&b" shows two characters, 12 pixels, so x 13 lies outside the filled cell.
  EXPECT_EQ(image.Pixel(2 * kChar + 1, 0), clWhite);
  // The underline runs under "b" only, on the row below the glyphs.
  const int underlineRow = kLine - THeadlessMetrics::Leading;
  // The underline is under "b", which starts at x 6, and not under "a" at x 0.
  EXPECT_EQ(image.Pixel(kChar, underlineRow), clBlue);
  EXPECT_EQ(image.Pixel(0, underlineRow), clYellow);
}

TEST_F(CanvasTest, DrawLeavesTransparentColourUndrawn) {
  TBitmap image;
  image.SetSize(4, 1);
  TRecordingCanvasDevice painter(&image);
  TCanvas c(painter);
  TBitmap picture;
  picture.SetSize(2, 1);
  picture.setPixel(0, 0, clRed);
  picture.setPixel(1, 0, clBlue);
  // The first draw is opaque: red lands at x 1 and blue at x 2.
  c.Draw(1, 0, picture);
  EXPECT_EQ(image.Pixel(1, 0), clRed);
  picture.setTransparent(true);
  picture.setTransparentColor(clBlue);
  image.setPixel(2, 0, clWhite);
  c.Draw(2, 0, picture);
  // With blue transparent, x 2 is painted red and x 3 keeps white; blue would land there if
  // transparency were ignored.
  EXPECT_EQ(image.Pixel(2, 0), clRed);
  EXPECT_EQ(image.Pixel(3, 0), clWhite);
  ASSERT_EQ(painter.CallsOf(Kind::Bitmap).size(), 2u);
  EXPECT_EQ(painter.CallsOf(Kind::Bitmap)[1].transparent, clBlue);
}

}  // namespace
