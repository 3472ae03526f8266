// The link's context menu on the offscreen platform: a right click pops up a
// real menu; "Copy Url to clipboard" reaches the real clipboard; "Open
// with..." shows a real modal dialog whose OK launches the link.

#include <gtest/gtest.h>
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/urllabel_support.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/shellapi.h"
#include "vcl/textform.h"

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace urllabel;
using testing_support::TScopedUrlBase;

namespace {

constexpr const char* kFormText = R"(object MenuForm: TForm
  Left = 50
  Top = 40
  ClientWidth = 300
  ClientHeight = 80
  Font.Height = -14
  Font.Name = 'DejaVu Sans'
  object Home: TUrlLabel
    Left = 10
    Top = 10
    Width = 150
    Height = 20
    LinkType = ltHttp
    MenuItems = [lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty]
    Caption = 'www.example.org/home?a=1&b=2'
  end
end
)";

struct ShellRequest {
  std::string file;
  std::optional<std::string> params;
  bool operator==(const ShellRequest&) const = default;
};

class LinkMenuInQt : public ::testing::Test {
 protected:
  LinkMenuInQt()
      : shell([this](std::intptr_t, const std::string&, const std::string& file,
                     const std::string* params, const std::string&, int) {
          requests.push_back({file, params ? std::optional<std::string>(*params) : std::nullopt});
          return vcl::SE_OK;
        }) {
    form.reset(dynamic_cast<vcl::TForm*>(vcl::ReadComponentFromText(kFormText, nullptr)));
  }
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    ASSERT_NE(link(), nullptr);
    vcl::qt::RenderFormToImage(*form);
  }
  TUrlLabel* link() const { return dynamic_cast<TUrlLabel*>(form->FindComponent("Home")); }
  // Chooses the entry `caption` of a shown menu with the keyboard.
  static void Choose(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
      if (a->text() == caption) menu->setActiveAction(a);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  }
  void RightClickLink() {
    const TUrlLabel* l = link();
    vcl::qt::SendMouseClick(*form, l->Left() + 5, l->Top() + 5, Qt::RightButton);
  }

  TScopedUrlBase base;
  std::unique_ptr<vcl::TForm> form;
  std::vector<ShellRequest> requests;
  vcl::TScopedShellExecute shell;
};

TEST_F(LinkMenuInQt, CopyUrlReachesTheSystemClipboard) {
  QGuiApplication::clipboard()->setText("before");
  QStringList shown;
  bool openIsBold = false;
  vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
    auto* menu = qobject_cast<QMenu*>(window);
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      shown << (a->isSeparator() ? QString("-") : a->text());
      if (a->text() == "&Open") openIsBold = a->font().bold();
    }
    Choose(menu, "Copy Url to clipboard");
  });
  RightClickLink();
  EXPECT_EQ(shown, (QStringList{"&Open", "Open with...", "Copy Url to clipboard", "-",
                                "&Properties", "-", "&About"}));
  EXPECT_TRUE(openIsBold);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "http://www.example.org/home?a=1&b=2");
  EXPECT_TRUE(requests.empty());
}

TEST_F(LinkMenuInQt, RightClickOpenWithOkLaunchesWithTheKindsApplication) {
  base->SetApp(ltHttp, "/opt/viewer/bin/viewer");
  std::vector<std::string> windows;
  vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
    if (auto* menu = qobject_cast<QMenu*>(window)) {
      windows.push_back("menu");
      Choose(menu, "Open with...");
      return;
    }
    windows.push_back(window->windowTitle().toStdString());
    // The OK button is the active control and the default: Enter presses it.
    vcl::qt::SendKey(window, Qt::Key_Return);
  });
  RightClickLink();
  EXPECT_EQ(windows,
            (std::vector<std::string>{"menu", "Open Hypertext Transport Protocol (HTTP) with..."}));
  EXPECT_EQ(requests, (std::vector<ShellRequest>{
                          {"/opt/viewer/bin/viewer", "http://www.example.org/home?a=1&b=2"}}));
  EXPECT_TRUE(link()->Visited());
  EXPECT_EQ(base->GetApp(ltHttp), "/opt/viewer/bin/viewer");
}

TEST_F(LinkMenuInQt, EscapeInTheOpenWithDialogLaunchesNothing) {
  vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
    if (auto* menu = qobject_cast<QMenu*>(window)) {
      Choose(menu, "Open with...");
      return;
    }
    vcl::qt::SendKey(window, Qt::Key_Escape);
  });
  RightClickLink();
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(link()->Visited());
}

// Heap in use: where the sanitizer keeps the heap, its own count.
std::int64_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<std::int64_t>(mallinfo2().uordblks);
#endif
}

// The open-with dialog shown and closed by a program that runs no event loop
// of its own (it calls the registry straight, as a script would): each dialog
// and its windows go when it closes, so five hundred leave no windows behind
// and take no more memory than inside a running event loop.
TEST_F(LinkMenuInQt, ADialogClosedWhileNoEventLoopRunsIsFreedWhenItCloses) {
  vcl::qt::TScopedModalDriver driver(
      [](QWidget* window) { vcl::qt::SendKey(window, Qt::Key_Escape); });
  // The first ones fill what lasts: fonts, shaped texts, the file dialog.
  for (int i = 0; i < 10; ++i) base->MakeOWForm(link());
  const qsizetype windows = QApplication::topLevelWidgets().size();
  const std::int64_t heap = HeapInUse();
  for (int i = 0; i < 500; ++i) base->MakeOWForm(link());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_LT(HeapInUse() - heap, 512 * 1024);
  EXPECT_TRUE(requests.empty());
}

// The dialog form on show: the newest form the application owns.
vcl::TForm* ShownDialog() {
  for (int i = vcl::Application->ComponentCount() - 1; i >= 0; --i)
    if (auto* f = dynamic_cast<vcl::TForm*>(vcl::Application->Components(i))) return f;
  return nullptr;
}

// Both dialogs paint the globe where their picture stands, pixel for pixel.
// With URLLABEL_DOCS_DIR set the renderings are saved there as PNG files.
TEST_F(LinkMenuInQt, DialogsPaintTheGlobe) {
  base->SetApp(ltHttp, "/opt/viewer/bin/viewer");
  link()->setAlias("Example home page");
  const struct {
    const char* png;
    std::function<void()> show;
  } dialogs[] = {
      {"openwith-dialog.png", [&] { base->MakeOWForm(link()); }},
      {"properties-dialog.png", [&] { base->MakePropForm(link()); }},
  };
  const char* docs = std::getenv("URLLABEL_DOCS_DIR");
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.png);
    int checked = 0;
    vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
      vcl::TForm* dialog = ShownDialog();
      ASSERT_NE(dialog, nullptr);
      const QImage image = vcl::qt::RenderFormToImage(*dialog);
      vcl::TImage* picture = nullptr;
      std::function<void(vcl::TWinControl*)> find = [&](vcl::TWinControl* w) {
        for (int i = 0; i < w->ControlCount(); ++i) {
          if (auto* p = dynamic_cast<vcl::TImage*>(w->Controls(i))) picture = p;
          if (auto* c = dynamic_cast<vcl::TWinControl*>(w->Controls(i))) find(c);
        }
      };
      find(dialog);
      ASSERT_NE(picture, nullptr);
      const vcl::TPoint at = picture->ClientToScreen({0, 0});
      const vcl::TPoint origin = dialog->ClientToScreen({0, 0});
      const vcl::TBitmap& bmp = *picture->Picture();
      for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 32; x += 3) {
          const QColor p = image.pixelColor(at.X - origin.X + x, at.Y - origin.Y + y);
          const vcl::TColor c = bmp.Pixel(x, y);
          EXPECT_EQ(p, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) << x << "," << y;
          ++checked;
        }
      if (docs != nullptr) vcl::qt::RenderFormToPng(*dialog, std::string(docs) + "/" + d.png);
      window->close();
    });
    d.show();
    EXPECT_EQ(checked, 11 * 11);
  }
  EXPECT_TRUE(requests.empty());
}

}  // namespace
