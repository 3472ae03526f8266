// Links for keyboard users on the offscreen platform: Tab goes through links
// and buttons alike, Enter and Space open the focused link once, the menu
// key opens its menu, the focused link shows a frame that a mouse click does
// not leave; a disabled link is grey; a dark palette gives a dark form.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "pixels.h"
#include "support/recorded_opens.h"
#include "support/urllabel_support.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/shellapi.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

using namespace urllabel;
using testing_support::TScopedUrlBase;

namespace {

const QColor kBlue(0, 0, 255);

// Anti-aliased text strays further from the pure colour here.
int CountNear(const QImage& image, QRect area, QColor colour, int tolerance = 40) {
  return testing_support::CountNear(image, area, colour, tolerance);
}

// Links and buttons in one form. Windowed controls take the second and
// fourth places in TabOrder: Cancel (0) before OK (1).
constexpr const char* kFormText = R"(object KeyForm: TForm
  Left = 40
  Top = 30
  ClientWidth = 320
  ClientHeight = 130
  Color = clBtnFace
  Font.Height = -14
  Font.Name = 'DejaVu Sans'
  object First: TUrlLabel
    Left = 10
    Top = 10
    LinkType = ltHttp
    Caption = 'www.example.org/one'
  end
  object Ok: TButton
    Left = 230
    Top = 10
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 1
  end
  object Second: TUrlLabel
    Left = 10
    Top = 50
    LinkType = ltHttp
    Caption = 'www.example.org/two'
  end
  object Cancel: TButton
    Left = 230
    Top = 50
    Width = 75
    Height = 25
    Caption = 'Cancel'
    TabOrder = 0
  end
  object Off: TUrlLabel
    Left = 10
    Top = 90
    LinkType = ltHttp
    Enabled = False
    Caption = 'www.example.org/off'
  end
end
)";

class LinkKeysInQt : public ::testing::Test, protected testing_support::TRecordedOpens {
 protected:
  LinkKeysInQt() {
    form.reset(dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(kFormText, nullptr)));
  }
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    ok = dynamic_cast<vcl::TButton*>(form->FindComponent("Ok"));
    ASSERT_NE(ok, nullptr);
    ok->setOnClick(vcl::TNotifyEvent([this](vcl::TObject*) { ++okClicks; }));
    vcl::qt::RenderFormToImage(*form);  // sizes the links
    form->Show();
    window = vcl::qt::FormWidget(*form);
  }
  TUrlLabel* Link(const char* name) const {
    return dynamic_cast<TUrlLabel*>(form->FindComponent(name));
  }
  std::string FocusedName() const {
    const vcl::TControl* c = form->FocusedControl();
    return c != nullptr ? c->Name() : "(none)";
  }
  void TabTo(const char* name) {
    for (int i = 0; i < 6 && FocusedName() != name; ++i) vcl::qt::SendKey(window, Qt::Key_Tab);
    ASSERT_EQ(FocusedName(), name);
  }
  static QRect RectOf(const vcl::TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
  // Dots of the focus frame: window text on the form's face.
  int FrameDots(const QImage& image, const vcl::TControl& c) const {
    return CountNear(image, RectOf(c), QApplication::palette().color(QPalette::Text), 60);
  }

  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form;
  vcl::TButton* ok = nullptr;
  int okClicks = 0;
  QWidget* window = nullptr;
};

}  // namespace

TEST_F(LinkKeysInQt, TabAndShiftTabGoThroughLinksAndButtonsAndSkipADisabledLink) {
  // The form opens on its first windowed control, as it always did.
  EXPECT_EQ(FocusedName(), "Cancel");
  std::vector<std::string> seen;
  std::vector<QWidget*> qtFocus;
  for (int i = 0; i < 4; ++i) {
    vcl::qt::SendKey(window, Qt::Key_Tab);
    seen.push_back(FocusedName());
    qtFocus.push_back(window->focusWidget());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Second", "Ok", "First", "Cancel"}));
  // A link's keys come to the window that paints it; a button has its own widget.
  EXPECT_EQ(qtFocus[0], window);
  EXPECT_EQ(qtFocus[1], vcl::qt::ControlWidget(*ok));
  EXPECT_EQ(qtFocus[2], window);
  seen.clear();
  for (int i = 0; i < 2; ++i) {
    vcl::qt::SendKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
    seen.push_back(FocusedName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"First", "Ok"}));
}

TEST_F(LinkKeysInQt, EnterAndSpaceOpenTheFocusedLinkOnceEach) {
  TabTo("Second");
  vcl::qt::SendKey(window, Qt::Key_Return);
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.org/two"});
  vcl::qt::SendKey(window, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_EQ(opened.size(), 2u);
  // A held key repeats; the link opened when it went down, not again.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(window->focusWidget(), &repeat);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(Link("Second")->Visited());
  // The default button heard none of it; with a button focused it hears Enter again.
  EXPECT_EQ(okClicks, 0);
  TabTo("Cancel");
  vcl::qt::SendKey(window, Qt::Key_Return);
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(LinkKeysInQt, MenuKeyAndShiftF10OpenTheLinksMenuBelowIt) {
  TabTo("First");
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    QStringList shown;
    QPoint at;
    {
      vcl::qt::TScopedModalDriver driver([&](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QString("-") : a->text());
        at = menu->pos();
        menu->close();
      });
      vcl::qt::SendKey(window, c.key, c.modifiers);
    }
    EXPECT_EQ(shown, (QStringList{"&Open", "Open with...", "Copy Url to clipboard", "-",
                                  "&Properties", "-", "&About"}));
    const vcl::TPoint link = Link("First")->ClientToScreen({0, 0});
    EXPECT_EQ(at.x(), link.X + 4);
    EXPECT_GT(at.y(), link.Y);
    EXPECT_LE(at.y(), link.Y + Link("First")->Height());
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinkKeysInQt, TheFocusedLinkShowsAFrameAMouseClickLeavesNone) {
  TUrlLabel* first = Link("First");
  TUrlLabel* second = Link("Second");
  EXPECT_EQ(FrameDots(vcl::qt::RenderFormToImage(*form), *first), 0);
  TabTo("First");
  const QImage focused = vcl::qt::RenderFormToImage(*form);
  // Dots on the four sides of the text.
  EXPECT_GT(FrameDots(focused, *first), first->Width() / 2);
  EXPECT_EQ(FrameDots(focused, *second), 0);

  // A click opens the other link and leaves the focus (and its frame) where it was.
  const QPoint centre = RectOf(*second).center();
  vcl::qt::SendMouseClick(*form, centre.x(), centre.y());
  EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.org/two"});
  EXPECT_EQ(FocusedName(), "First");
  const QImage clicked = vcl::qt::RenderFormToImage(*form);
  EXPECT_EQ(FrameDots(clicked, *second), 0);

  // Focus gone to a button: no frame on any link.
  TabTo("Cancel");
  EXPECT_EQ(FrameDots(vcl::qt::RenderFormToImage(*form), *first), 0);
}

TEST_F(LinkKeysInQt, ADisabledLinkIsGreyWithTheDefaultCursorAndOpensNothing) {
  TUrlLabel* off = Link("Off");
  const QImage image = vcl::qt::RenderFormToImage(*form);
  const QRect area = RectOf(*off);
  const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
  EXPECT_EQ(CountNear(image, area, kBlue), 0);
  EXPECT_GT(CountNear(image, area, grey, 20), 20);
  // An enabled link beside it is blue.
  EXPECT_GT(CountNear(image, RectOf(*Link("First")), kBlue), 20);

  const QPoint centre = area.center();
  vcl::qt::SendMouseMove(*form, centre.x(), centre.y());
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  {
    bool menuShown = false;
    vcl::qt::TScopedModalDriver driver([&](QWidget* w) {
      menuShown = true;
      w->close();
    });
    vcl::qt::SendMouseClick(*form, centre.x(), centre.y());
    vcl::qt::SendMouseClick(*form, centre.x(), centre.y(), Qt::RightButton);
    EXPECT_FALSE(menuShown);
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinkKeysInQt, ADarkDesktopPaletteGivesADarkFormWithBlueLinks) {
  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  QApplication::setPalette(dark);
  const QImage image = vcl::qt::RenderFormToImage(*form);
  QApplication::setPalette(before);

  EXPECT_EQ(image.pixelColor(300, 120), QColor(0x2b, 0x2b, 0x2b));
  EXPECT_GT(CountNear(image, RectOf(*Link("First")), kBlue), 20);
  // And back to the light face once the desktop is light again.
  EXPECT_EQ(vcl::qt::RenderFormToImage(*form).pixelColor(300, 120), before.color(QPalette::Window));
}

TEST(LinkInPanelKeys, ALinkOnAPanelTakesKeysThroughThePanelsWindow) {
  TScopedUrlBase base;
  std::vector<std::string> opened;
  vcl::TScopedShellExecute shell([&](std::intptr_t, const std::string&, const std::string& file,
                                     const std::string*, const std::string&, int) {
    opened.push_back(file);
    return vcl::SE_OK;
  });
  std::unique_ptr<vcl::TForm> form(dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(
      R"(object PanelForm: TForm
  ClientWidth = 300
  ClientHeight = 100
  object Box: TPanel
    Left = 10
    Top = 10
    Width = 200
    Height = 60
    object Inside: TUrlLabel
      Left = 8
      Top = 8
      LinkType = ltFtp
      Caption = 'ftp.example.org'
    end
  end
  object Ok: TButton
    Left = 220
    Top = 10
    Width = 70
    Height = 25
    Caption = 'OK'
  end
end
)",
      nullptr)));
  ASSERT_NE(form, nullptr);
  vcl::qt::RenderFormToImage(*form);
  form->Show();
  QWidget* window = vcl::qt::FormWidget(*form);
  auto* panel = dynamic_cast<vcl::TWinControl*>(form->FindComponent("Box"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(form->FocusedControl(), form->FindComponent("Ok"));
  vcl::qt::SendKey(window, Qt::Key_Tab);
  EXPECT_EQ(form->FocusedControl(), form->FindComponent("Inside"));
  EXPECT_EQ(window->focusWidget(), vcl::qt::ControlWidget(*panel));
  vcl::qt::SendKey(window, Qt::Key_Return);
  EXPECT_EQ(opened, std::vector<std::string>{"ftp://ftp.example.org"});
  // The panel's window sends Tab on to the form.
  vcl::qt::SendKey(window, Qt::Key_Tab);
  EXPECT_EQ(form->FocusedControl(), form->FindComponent("Ok"));
  // To a screen reader the link is a child of the panel.
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(vcl::qt::ControlWidget(*panel));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->childCount(), 1);
  EXPECT_EQ(box->child(0)->role(), QAccessible::Link);
  EXPECT_EQ(box->child(0)->text(QAccessible::Name), "ftp://ftp.example.org");
}
