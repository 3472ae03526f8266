// A link clicked in a Qt window on the offscreen platform: the real shell
// request reaches a recording opener, every twin turns visited and repaints
// so; the pointer over a link shows the hand and the link's hint.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pixels.h"
#include "qtconvert.h"
#include "support/process_env.h"
#include "support/recording_desktop.h"
#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/textform.h"

using namespace urllabel;
using testing_support::TScopedUrlBase;

namespace {

using testing_support::Hex;
using testing_support::ScopedEnv;

const QColor kBlue(0, 0, 255);      // $FF0000, the link colour
const QColor kPurple(128, 0, 128);  // $800080, the visited colour

using testing_support::CountNear;

// Two links to one address, one to another, and a link too narrow for its
// text. Neither Cursor nor ShowHint is stored: the hand and the tooltips are
// the links' own defaults.
constexpr const char* kFormText = R"(object ClickForm: TForm
  ClientWidth = 400
  ClientHeight = 140
  Color = clWhite
  Font.Height = -14
  Font.Name = 'DejaVu Sans'
  object First: TUrlLabel
    Left = 10
    Top = 10
    Width = 50
    Height = 20
    Hint = 'Our home page'
    LinkType = ltHttp
    Caption = 'www.example.org/home'
  end
  object Twin: TUrlLabel
    Left = 10
    Top = 40
    Width = 50
    Height = 20
    LinkType = ltHttp
    Caption = 'www.example.org/home'
  end
  object Other: TUrlLabel
    Left = 10
    Top = 70
    Width = 50
    Height = 20
    LinkType = ltHttp
    Caption = 'www.example.org/other'
  end
  object Narrow: TUrlLabel
    Left = 10
    Top = 100
    Width = 60
    Height = 20
    Hint = 'Cut short'
    AutoSize = False
    LinkType = ltFtp
    Caption = 'ftp.example.org/pub'
  end
end
)";

class UrlLabelInQt : public ::testing::Test {
 protected:
  UrlLabelInQt() {
    form.reset(dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(kFormText, nullptr)));
  }
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    for (const char* name : {"First", "Twin", "Other", "Narrow"})
      ASSERT_NE(Link(name), nullptr) << name;
    // Painting sizes the links and sets their hints.
    vcl::qt::RenderFormToImage(*form);
  }
  TUrlLabel* Link(const char* name) const {
    return dynamic_cast<TUrlLabel*>(form->FindComponent(name));
  }
  static QRect RectOf(const vcl::TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
  static QPoint Centre(const vcl::TControl& c) { return RectOf(c).center(); }

  TScopedUrlBase base;  // outlives the form, whose links detach from it
  std::unique_ptr<vcl::TForm> form;
};

TEST_F(UrlLabelInQt, ClickOpensTheUrlOnceAndEveryTwinRepaintsVisited) {
  auto& desktop = testing_support::TRecordingDesktop::Get(std::string(TEST_DATA_DIR) + "/opener");
  desktop.Clear();

  TUrlLabel* first = Link("First");
  TUrlLabel* twin = Link("Twin");
  TUrlLabel* other = Link("Other");
  const QPoint at = Centre(*first);
  vcl::qt::SendMouseClick(*form, at.x(), at.y());

  const auto runs = desktop.WaitForRuns(1);
  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"http://www.example.org/home"}}));
  EXPECT_TRUE(first->Visited());
  EXPECT_TRUE(twin->Visited());
  EXPECT_FALSE(other->Visited());

  const QImage image = vcl::qt::RenderFormToImage(*form);
  EXPECT_GT(CountNear(image, RectOf(*twin), kPurple), 40);
  EXPECT_EQ(CountNear(image, RectOf(*twin), kBlue, 120), 0);
  EXPECT_GT(CountNear(image, RectOf(*first), kPurple), 40);
  EXPECT_GT(CountNear(image, RectOf(*other), kBlue), 40);
  EXPECT_EQ(CountNear(image, RectOf(*other), kPurple, 120), 0);
}

TEST_F(UrlLabelInQt, PointerOverALinkShowsTheHandAndTheHint) {
  QWidget* window = vcl::qt::FormWidget(*form);
  const QCursor hand = vcl::qt::CursorFor(vcl::crHandPoint);
  ASSERT_EQ(hand.shape(), Qt::BitmapCursor) << "the module registers its own hand";

  const struct {
    const char* link;
    std::string tooltip;
  } cases[] = {
      {"First", "Our home page"},               // fits: the designer's hint
      {"Twin", "http://www.example.org/home"},  // fits, no designer's hint: the URL
      {"Narrow", "ftp://ftp.example.org/pub"},  // cut short: the URL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const QPoint at = Centre(*Link(c.link));
    const vcl::THitTest hit = form->HitTest({at.x(), at.y()});
    ASSERT_EQ(hit.Control, Link(c.link));
    EXPECT_EQ(hit.Control->EffectiveCursor(), vcl::crHandPoint);
    vcl::qt::SendMouseMove(*form, at.x(), at.y());
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().hotSpot(), hand.hotSpot());
    EXPECT_EQ(vcl::qt::SendToolTipRequest(*form, at.x(), at.y()), c.tooltip);
  }
  // Empty ground: the form's arrow and no tooltip.
  EXPECT_EQ(vcl::qt::SendToolTipRequest(*form, 390, 130), "");
  vcl::qt::SendMouseMove(*form, 390, 130);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
