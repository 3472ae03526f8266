// Painting on the recording canvas: what is drawn where, with which flags,
// font style and colour; automatic sizing; the hint rule.
//
// Headless metrics: a character of a font of height -11 is 6 pixels wide
// and a line 13 pixels high, so TextHeight("xY") + 4 = 17.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "support/recording_backend.h"
#include "support/urllabel_support.h"
#include "vcl/extctrls.h"

using namespace urllabel;
using testing_support::LoadAs;
using testing_support::TScopedUrlBase;
using Kind = vcl::TDrawCall::Kind;

namespace {

constexpr int kChar = 6;
constexpr int kLine = 17;

class Paint : public ::testing::Test {
 protected:
  Paint() {
    link = new TUrlLabel(&owner);
    link->setLinkType(ltHttp);
    LoadAs(*link, "ab.c", false);  // caption of 4 characters; "http://" has 7
  }
  // Paints the link once on a fresh recording device.
  std::vector<vcl::TDrawCall> PaintOnce() {
    device = std::make_unique<vcl::TRecordingCanvasDevice>();
    vcl::TCanvas canvas(*device);
    link->PaintTo(canvas);
    return device->Calls;
  }
  std::vector<vcl::TDrawCall> DrawTexts() const { return device->CallsOf(Kind::DrawText); }

  TScopedUrlBase base;
  vcl::TComponent owner{nullptr};
  TUrlLabel* link;
  std::unique_ptr<vcl::TRecordingCanvasDevice> device;
};

}  // namespace

TEST_F(Paint, PrefixThenCaptionUnderlinedInTheLinkColourAtTheTop) {
  link->Font()->setColor(vcl::clRed);  // the font's own colour never shows
  link->Font()->setStyle({vcl::fsBold});
  PaintOnce();
  auto texts = DrawTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "http://");
  EXPECT_EQ(texts[0].flags, vcl::DT_VCENTER);
  EXPECT_EQ(texts[0].rect.Left, 4);
  EXPECT_EQ(texts[0].rect.Top, 0);
  EXPECT_EQ(texts[1].text, "ab.c");
  EXPECT_EQ(texts[1].flags, vcl::DT_END_ELLIPSIS | vcl::DT_VCENTER);
  const int boldChar = kChar + 1;
  EXPECT_EQ(texts[1].rect.Left, 4 + 7 * boldChar + 2);
  for (const auto& t : texts) {
    EXPECT_EQ(t.Color, TUrlLabel::DefaultLinkColor);
    EXPECT_EQ(t.fontStyle, (vcl::TFontStyles{vcl::fsBold, vcl::fsUnderline}));
    EXPECT_EQ(t.brushStyle, vcl::bsClear);
  }
  // Single-line mode is not asked for, so the text is not centred: it sits at y 0.
  for (const auto& run : device->CallsOf(Kind::Text)) EXPECT_EQ(run.rect.Top, 0);

  link->setVisited(true);
  PaintOnce();
  for (const auto& t : DrawTexts()) EXPECT_EQ(t.Color, TUrlLabel::DefaultVisitedColor);
}

TEST_F(Paint, AutoSizeFollowsAlign) {
  const int needed = (4 + 7) * kChar + 10;
  const struct {
    vcl::TAlign align;
    int width, height;
  } rows[] = {{vcl::alNone, needed, kLine}, {vcl::alTop, 100, kLine},   {vcl::alBottom, 100, kLine},
              {vcl::alLeft, needed, 13},    {vcl::alRight, needed, 13}, {vcl::alClient, 100, 13}};
  for (const auto& r : rows) {
    link->SetBounds(0, 0, 100, 13);
    link->setAlign(r.align);
    PaintOnce();
    EXPECT_EQ(link->Width(), r.width) << int(r.align);
    EXPECT_EQ(link->Height(), r.height) << int(r.align);
  }
  link->setAlign(vcl::alNone);
  link->setAutoSize(false);
  link->SetBounds(0, 0, 30, 13);
  PaintOnce();
  EXPECT_EQ(link->BoundsRect(), (vcl::TRect{0, 0, 30, 13}));
}

TEST_F(Paint, AliasAloneWithoutEllipsisAndItsOwnNeededWidth) {
  link->setAlias("Home");
  PaintOnce();
  auto texts = DrawTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Home");
  EXPECT_EQ(texts[0].flags, vcl::DT_VCENTER);
  EXPECT_EQ(link->Width(), 4 * kChar + 8);
  EXPECT_EQ(link->Hint(), "http://ab.c");  // the URL behind the alias
}

TEST_F(Paint, BackgroundFilledOnlyWhenNotTransparent) {
  PaintOnce();
  EXPECT_TRUE(device->CallsOf(Kind::Fill).empty());
  link->setTransparent(false);
  link->setColor(vcl::clYellow);
  PaintOnce();
  auto fills = device->CallsOf(Kind::Fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, link->ClientRect());
  EXPECT_EQ(fills[0].Color, vcl::clYellow);
  EXPECT_EQ(device->Calls.front().kind, Kind::Fill);  // before any text
}

TEST_F(Paint, EmptyCaptionDrawsThePrefixAlone) {
  link->setCaption("");
  PaintOnce();
  EXPECT_EQ(device->DrawnText(), "http://");
  EXPECT_EQ(link->Hint(), "http://");
}

TEST_F(Paint, NarrowCaptionEndsInAnEllipsis) {
  link->setAutoSize(false);
  link->setCaption("a-long-address.example.org");
  link->SetBounds(0, 0, 4 + 7 * kChar + 2 + 8 * kChar, 13);
  PaintOnce();
  const std::string drawn = device->DrawnText();
  EXPECT_NE(drawn.find("..."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.rfind("http://", 0), 0u) << drawn;  // the prefix is never shortened
}

TEST_F(Paint, HintRule) {
  TUrlLabel* withHint = new TUrlLabel(&owner);
  withHint->BeginLoading();
  withHint->setHint("Designer's hint");
  withHint->setCaption("ab.c");
  withHint->Loaded();
  const struct {
    bool autoSize;
    int width;
    const char* hint;
  } rows[] = {{true, 0, "Designer's hint"},  // sized to fit
              {false, 500, "Designer's hint"},
              {false, 20, "mailto:ab.c"}};  // too narrow: the URL even with a user hint
  for (const auto& r : rows) {
    withHint->setAutoSize(r.autoSize);
    if (!r.autoSize) withHint->SetBounds(0, 0, r.width, 13);
    vcl::TRecordingCanvasDevice dev;
    vcl::TCanvas canvas(dev);
    withHint->PaintTo(canvas);
    EXPECT_EQ(withHint->Hint(), r.hint) << r.width;
  }
  // Without a designer's hint, the URL.
  PaintOnce();
  EXPECT_EQ(link->Hint(), "http://ab.c");
  // In the designer the hint is never changed.
  link->SetDesigning(true);
  link->setHint("as designed");
  PaintOnce();
  EXPECT_EQ(link->Hint(), "as designed");
}

TEST_F(Paint, TextLayoutDrawsNothingWhileLoadingPictureLayoutDoes) {
  link->setHint("kept");
  link->BeginLoading();
  link->SetBounds(0, 0, 100, 13);
  EXPECT_TRUE(PaintOnce().empty());
  EXPECT_EQ(link->Hint(), "kept");
  EXPECT_EQ(link->Width(), 100);

  vcl::TBitmap pic;
  pic.SetSize(5, 4);
  pic.setPixel(0, 0, vcl::clLime);
  link->Bitmap()->Assign(&pic);  // as the form reader fills it
  link->setLinkLayout(llyBitmap);
  PaintOnce();
  auto bitmaps = device->CallsOf(Kind::Bitmap);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].rect.Left, 0);
  EXPECT_EQ(bitmaps[0].rect.Top, 0);
  // The hint rule runs in picture layout, also while loading: no designer's
  // hint was read, so the URL.
  EXPECT_EQ(link->Hint(), "http://ab.c");
}

TEST_F(Paint, PictureLayoutWithoutAPictureDrawsNothing) {
  link->setLinkLayout(llyBitmap);
  link->SetBounds(0, 0, 100, 13);
  EXPECT_TRUE(PaintOnce().empty());
  EXPECT_EQ(link->Hint(), "http://ab.c");
  EXPECT_TRUE(link->Bitmap()->Empty());
}

TEST_F(Paint, PictureStaysTransparentOnceDrawnSo) {
  vcl::TBitmap pic;
  pic.SetSize(6, 3);
  pic.setPixel(0, 0, vcl::clFuchsia);
  link->setBitmap(&pic);
  link->SetBounds(0, 0, 6, 3);
  PaintOnce();
  auto first = device->CallsOf(Kind::Bitmap);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].transparent, vcl::clFuchsia);
  EXPECT_TRUE(device->CallsOf(Kind::Fill).empty());
  EXPECT_EQ(link->Hint(), "http://ab.c");  // no designer's hint: the URL

  link->setTransparent(false);
  PaintOnce();
  auto second = device->CallsOf(Kind::Bitmap);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].transparent, vcl::clFuchsia);
  EXPECT_TRUE(device->CallsOf(Kind::Fill).empty());  // no background in picture layout
}

// A link keeps what it measured and laid out between paints. Changed one thing
// at a time, it must paint, size itself and set its hint exactly like a link
// made afresh in the same state. The custom prefix is changed through another
// link: all of them share it.
TEST_F(Paint, AKeptLinkPaintsLikeAFreshOneAfterEveryChange) {
  struct State {
    const char* what;
    std::string caption;
    TLinkType type;
    std::string customPrefix;
    std::string alias;
    std::string fontName;
    int fontHeight;
    vcl::TFontStyles style;
    bool autoSize;
    int width;
    std::string userHint;
  };
  const std::string font = vcl::TFont::DefaultName;
  const State steps[] = {
      {"first", "ab.c", ltHttp, "", "", font, -11, {}, true, 0, ""},
      {"unchanged", "ab.c", ltHttp, "", "", font, -11, {}, true, 0, ""},
      {"caption", "example.org/x", ltHttp, "", "", font, -11, {}, true, 0, ""},
      {"same length caption", "example.org/y", ltHttp, "", "", font, -11, {}, true, 0, ""},
      {"kind", "example.org/y", ltFtp, "", "", font, -11, {}, true, 0, ""},
      {"custom kind", "example.org/y", ltCustom, "abc:", "", font, -11, {}, true, 0, ""},
      {"custom prefix", "example.org/y", ltCustom, "abcd:", "", font, -11, {}, true, 0, ""},
      {"prefix and caption trade a character",
       "xample.org/y",
       ltCustom,
       "abcd:e",
       "",
       font,
       -11,
       {},
       true,
       0,
       ""},
      {"alias", "xample.org/y", ltCustom, "abcd:e", "Home", font, -11, {}, true, 0, ""},
      {"other alias", "xample.org/y", ltCustom, "abcd:e", "Start", font, -11, {}, true, 0, ""},
      {"no alias", "xample.org/y", ltCustom, "abcd:e", "", font, -11, {}, true, 0, ""},
      {"height", "xample.org/y", ltCustom, "abcd:e", "", font, -16, {}, true, 0, ""},
      {"bold", "xample.org/y", ltHttp, "", "", font, -16, {vcl::fsBold}, true, 0, ""},
      {"name", "xample.org/y", ltHttp, "", "", "Arial", -16, {vcl::fsBold}, true, 0, ""},
      {"narrow", "xample.org/y", ltHttp, "", "", "Arial", -16, {}, false, 90, "Designer's"},
      {"narrower", "xample.org/y", ltHttp, "", "", "Arial", -16, {}, false, 70, "Designer's"},
      {"wide", "xample.org/y", ltHttp, "", "", "Arial", -16, {}, false, 400, "Designer's"},
      {"sized again", "xample.org/y", ltHttp, "", "", "Arial", -16, {}, true, 0, "Designer's"},
  };
  // Sets the properties of `s`; given the state before, only those that differ.
  auto apply = [](TUrlLabel& l, const State& s, const State* was = nullptr) {
    if (was == nullptr || was->type != s.type) l.setLinkType(s.type);
    if (was == nullptr || was->caption != s.caption) l.setCaption(s.caption);
    if (was == nullptr || was->alias != s.alias) l.setAlias(s.alias);
    if (was == nullptr || was->fontName != s.fontName) l.Font()->setName(s.fontName);
    if (was == nullptr || was->fontHeight != s.fontHeight) l.Font()->setHeight(s.fontHeight);
    if (was == nullptr || was->style != s.style) l.Font()->setStyle(s.style);
    if (was == nullptr || was->autoSize != s.autoSize) l.setAutoSize(s.autoSize);
    if (!s.autoSize && (was == nullptr || was->autoSize || was->width != s.width))
      l.SetBounds(0, 0, s.width, 13);
  };
  auto paint = [](TUrlLabel& l) {
    vcl::TRecordingCanvasDevice dev;
    vcl::TCanvas canvas(dev);
    // Twice, as a window repaints after the first paint sized the link.
    l.PaintTo(canvas);
    dev.Calls.clear();
    l.PaintTo(canvas);
    return vcl::Describe(dev.Calls);
  };
  // Walked twice: setting every property at every step, and setting only what
  // the step changed, where a setter that keeps stale texts is not covered by
  // another one that always drops them.
  for (const bool onlyChanges : {false, true}) {
    SCOPED_TRACE(onlyChanges ? "only what changed is set" : "every property is set");
    // The links to compare with are made before the kept link is painted: a
    // new link starts the shared custom prefix afresh, which every link sees.
    vcl::TComponent freshOwner{nullptr};
    std::vector<TUrlLabel*> fresh;
    for (const State& s : steps) {
      fresh.push_back(new TUrlLabel(&freshOwner));
      fresh.back()->BeginLoading();
      fresh.back()->setHint(s.userHint);
      fresh.back()->Loaded();
    }
    TUrlLabel* kept = nullptr;
    TUrlLabel* other = nullptr;
    const State* before = nullptr;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      const State& s = steps[i];
      SCOPED_TRACE(s.what);
      if (kept == nullptr || kept->UserHint() != s.userHint) {
        // The designer's hint is taken when a link is loaded.
        delete kept;
        kept = new TUrlLabel(&owner);
        kept->BeginLoading();
        kept->setHint(s.userHint);
        kept->Loaded();
        other = other != nullptr ? other : new TUrlLabel(&owner);
        paint(*kept);
        before = nullptr;
      }
      other->setCustomPrefix(s.customPrefix);
      apply(*kept, s, onlyChanges ? before : nullptr);
      before = &s;
      const std::vector<std::string> keptCalls = paint(*kept);

      apply(*fresh[i], s);
      EXPECT_EQ(keptCalls, paint(*fresh[i]));
      EXPECT_EQ(kept->Hint(), fresh[i]->Hint());
      EXPECT_EQ(kept->Url(), fresh[i]->Url());
      EXPECT_EQ(kept->Width(), fresh[i]->Width());
      EXPECT_EQ(kept->Height(), fresh[i]->Height());
    }
  }
}

// A paint that changes nothing compares no text; what changes behind the
// link's own setters is still seen: a hint set by the program (the paint's
// rule wins again, as on every paint) and a caption that a derived control
// sets as the framework's text.
TEST_F(Paint, ChangesBehindTheLinksSettersReachTheNextPaint) {
  PaintOnce();
  ASSERT_EQ(link->Hint(), "http://ab.c");
  link->setHint("set by the program");
  PaintOnce();
  EXPECT_EQ(link->Hint(), "http://ab.c");

  struct TDerived : TUrlLabel {
    using TUrlLabel::setText;
    using TUrlLabel::TUrlLabel;
  };
  auto* derived = new TDerived(&owner);
  derived->setLinkType(ltHttp);
  LoadAs(*derived, "ab.c", false);
  link = derived;
  PaintOnce();
  derived->setText("example.org");
  PaintOnce();
  const auto texts = DrawTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "example.org");
  EXPECT_EQ(link->Hint(), "http://example.org");
  EXPECT_EQ(link->Width(), (7 + 11) * kChar + 10);
}
