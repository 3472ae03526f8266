// Link controls painted by Qt with real fonts on an offscreen image: link and
// visited colours, the underline, the background and the picture layout.
// Text is anti-aliased, so colours are counted with a tolerance.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>

#include "qtconvert.h"
#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/textform.h"

using namespace urllabel;
using testing_support::TScopedUrlBase;

namespace {

// Written out rather than converted from TColor, so that a swap of red and
// blue on the way to Qt shows up.
const QColor kBlue(0, 0, 255);      // $FF0000
const QColor kPurple(128, 0, 128);  // $800080
const QColor kGreen(0, 128, 0);     // $008000
const QColor kYellow(255, 255, 0);  // $00FFFF
const QColor kRed(255, 0, 0);       // $0000FF

bool Near(QColor a, QColor b, int tolerance = 60) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <=
         tolerance;
}

int CountNear(const QImage& image, QRect area, QColor colour, int tolerance) {
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Near(image.pixelColor(x, y), colour, tolerance)) ++n;
  return n;
}

QRect RectOf(const vcl::TControl& c) {
  return {c.Left(), c.Top(), c.Width(), c.Height()};
}

// The row of `area` with the most pixels of `colour`: its y, that count and
// its longest unbroken run.
struct Row {
  int y = -1, count = 0, longestRun = 0;
};

Row BestRow(const QImage& image, QRect area, QColor colour) {
  Row best;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    Row row{y, 0, 0};
    int run = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
      if (Near(image.pixelColor(x, y), colour)) {
        ++row.count;
        row.longestRun = std::max(row.longestRun, ++run);
      } else {
        run = 0;
      }
    }
    if (row.count > best.count) best = row;
  }
  return best;
}

// The form's own font colour is red: it must never show on a link.
constexpr const char* kFormText = R"(object LinkForm: TForm
  ClientWidth = 360
  ClientHeight = 80
  Color = clBtnFace
  Font.Color = clRed
  Font.Height = -16
  Font.Name = 'DejaVu Sans'
  object Link: TUrlLabel
    Left = 12
    Top = 20
    Width = 100
    Height = 20
    LinkType = ltHttp
    Caption = 'www.example.org/start'
  end
end
)";

class UrlLabelPixels : public ::testing::Test {
 protected:
  UrlLabelPixels() {
    form.reset(dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(kFormText, nullptr)));
    link = form ? dynamic_cast<TUrlLabel*>(form->FindComponent("Link")) : nullptr;
  }
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    ASSERT_NE(link, nullptr);
  }
  QImage Render() { return vcl::qt::RenderFormToImage(*form); }
  QColor FormColour() const { return vcl::qt::ColorFor(vcl::clBtnFace); }

  TScopedUrlBase base;  // outlives the form, whose links detach from it
  std::unique_ptr<vcl::TForm> form;
  TUrlLabel* link = nullptr;
};

TEST_F(UrlLabelPixels, TextInTheLinkOrVisitedColourUnderlinedAcrossItsWidth) {
  const struct {
    const char* name;
    vcl::TColor linkColor;  // 0: keep the default
    bool visited;
    QColor shown, absent;
  } cases[] = {
      {"default link colour", 0, false, kBlue, kPurple},
      {"default visited colour", 0, true, kPurple, kBlue},
      {"own link colour", vcl::clGreen, false, kGreen, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.linkColor != 0) link->setLinkColor(c.linkColor);
    link->setVisited(c.visited);
    const QImage image = Render();
    const QRect r = RectOf(*link);
    ASSERT_GT(r.width(), 100) << "AutoSize should have widened the link to its text";

    EXPECT_GT(CountNear(image, r, c.shown, 30), 40);
    // Clipped to the control, and nothing of the other colour or the font's.
    EXPECT_EQ(CountNear(image, image.rect(), c.shown, 30), CountNear(image, r, c.shown, 30));
    EXPECT_EQ(CountNear(image, image.rect(), c.absent, 120), 0);
    EXPECT_EQ(CountNear(image, image.rect(), kRed, 120), 0);

    // Prefix and address are underlined in two pieces 2 pixels apart; the
    // text runs from x 4 to the needed width less 6.
    const int textWidth = r.width() - 10;
    const Row underline = BestRow(image, r, c.shown);
    EXPECT_GE(underline.count, textWidth * 8 / 10) << "row " << underline.y;
    EXPECT_GE(underline.longestRun, textWidth / 2) << "row " << underline.y;
    EXPECT_GT(underline.y, r.top() + r.height() / 2) << "the underline lies below the middle";

    link->setVisited(false);
    link->setLinkColor(TUrlLabel::DefaultLinkColor);
  }
}

// A render sizes the links before it paints them; what it shows is what a
// form read with the link's new caption shows, after any change.
TEST_F(UrlLabelPixels, RenderShowsEachCaptionAtItsOwnSize) {
  const QImage first = Render();
  EXPECT_EQ(Render(), first) << "rendered again unchanged";
  for (const std::string caption : {"www.example.org/a/much/longer/address", "x.org"}) {
    SCOPED_TRACE(caption);
    link->setCaption(caption);
    const QImage changed = Render();
    std::string text = kFormText;
    text.replace(text.find("www.example.org/start"), 21, caption);
    std::unique_ptr<vcl::TForm> fresh(
        dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(text, nullptr)));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(vcl::qt::RenderFormToImage(*fresh), changed);
    const auto* freshLink = dynamic_cast<TUrlLabel*>(fresh->FindComponent("Link"));
    ASSERT_NE(freshLink, nullptr);
    EXPECT_EQ(RectOf(*freshLink), RectOf(*link));
  }
}

TEST_F(UrlLabelPixels, BackgroundFilledWithColorOnlyWhenNotTransparent) {
  link->setColor(vcl::clYellow);
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    link->setTransparent(transparent);
    const QImage image = Render();
    const QRect r = RectOf(*link);
    const QColor expected = transparent ? FormColour() : kYellow;
    for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
      EXPECT_EQ(image.pixelColor(corner), expected) << corner.x() << "," << corner.y();
    // Outside the control the form shows either way.
    EXPECT_EQ(image.pixelColor(r.right() + 1, r.bottom()), FormColour());
    EXPECT_EQ(image.pixelColor(r.left() - 1, r.top()), FormColour());
    EXPECT_GT(CountNear(image, r, kBlue, 30), 40);
  }
}

TEST_F(UrlLabelPixels, PictureLeavesItsTransparentColourShowingTheForm) {
  // A chequer of lime (the top-left pixel, so the transparent colour) and red.
  vcl::TBitmap picture;
  picture.SetSize(9, 7);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.setPixel(x, y, (x + y) % 2 == 0 ? vcl::clLime : vcl::clRed);
  link->setBitmap(&picture);
  const QImage image = Render();
  const QRect r = RectOf(*link);
  ASSERT_EQ(r.size(), QSize(9, 7));
  int red = 0, background = 0;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const QColor shown = image.pixelColor(r.left() + x, r.top() + y);
      if ((x + y) % 2 == 0) {
        EXPECT_EQ(shown, FormColour()) << x << "," << y;
        background += shown == FormColour();
      } else {
        EXPECT_EQ(shown, kRed) << x << "," << y;
        red += shown == kRed;
      }
    }
  }
  EXPECT_EQ(red, 31);
  EXPECT_EQ(background, 32);
  // No text is drawn in picture layout.
  EXPECT_EQ(CountNear(image, image.rect(), kBlue, 120), 0);
}

}  // namespace
