// The Qt backend on the offscreen platform: painting, input, cursors, hints,
// fonts, modal loops and menus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qtconvert.h"
#include "vcl/backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/stdctrls.h"

using namespace vcl;
using namespace vcl::qt;

namespace {

QColor Rgb(TColor c) {
  return ColorFor(c);
}

bool Near(QColor a, QColor b, int tolerance = 60) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <=
         tolerance;
}

int CountNear(const QImage& image, QRect area, QColor colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Near(image.pixelColor(x, y), colour)) ++n;
  return n;
}

// Records the mouse as it arrives and counts clicks.
class TProbe : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    downs.push_back({button, {x, y}});
    TGraphicControl::DoMouseDown(button, shift, x, y);
  }
  void Click() override {
    ++clicks;
    TGraphicControl::Click();
  }
  struct Down {
    TMouseButton button;
    TPoint at;
  };
  std::vector<Down> downs;
  int clicks = 0;
};

class QtFormTest : public ::testing::Test {
 protected:
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);

  void SetUp() override { form->SetBounds(0, 0, 240, 120); }

  template <class T>
  T* Add(TWinControl* parent, QRect r) {
    auto* c = new T(form.get());
    c->SetBounds(r.x(), r.y(), r.width(), r.height());
    c->setParent(parent);
    return c;
  }
};

TEST_F(QtFormTest, RendersPanelsAndLabelsWithTheirColours) {
  auto* flat = Add<TPanel>(form.get(), {10, 10, 80, 40});
  flat->setBevelOuter(bvNone);
  flat->setColor(clRed);
  auto* raised = Add<TPanel>(form.get(), {10, 60, 80, 40});
  raised->setColor(clBtnFace);
  auto* label = Add<TLabel>(form.get(), {100, 10, 120, 30});
  label->setAutoSize(false);
  label->setCaption("Hello");
  label->Font()->setHeight(-16);
  label->Font()->setColor(clBlue);
  label->setColor(clYellow);
  auto* clear = Add<TLabel>(flat, {0, 20, 80, 20});
  clear->setCaption("WWW");
  clear->setTransparent(true);

  const QImage image = RenderFormToImage(*form);
  ASSERT_EQ(image.size(), QSize(240, 120));
  EXPECT_EQ(image.pixelColor(5, 5), Rgb(clBtnFace));
  EXPECT_EQ(image.pixelColor(50, 20), Rgb(clRed));
  // A transparent label leaves its parent's colour around its text.
  EXPECT_EQ(image.pixelColor(88, 38), Rgb(clRed));
  EXPECT_EQ(image.pixelColor(10, 60), Rgb(clBtnHighlight));
  EXPECT_EQ(image.pixelColor(89, 99), Rgb(clBtnShadow));
  // The label's background fills its whole client area; the text is blue and
  // stays inside the label.
  EXPECT_EQ(image.pixelColor(218, 38), Rgb(clYellow));
  EXPECT_GT(CountNear(image, {100, 10, 120, 30}, Rgb(clBlue)), 10);
  EXPECT_EQ(CountNear(image, {220, 0, 20, 120}, Rgb(clBlue)), 0);

  const auto path = std::filesystem::temp_directory_path() / "qt_backend_render.png";
  RenderFormToPng(*form, path.string());
  const QImage back(QString::fromStdString(path.string()));
  std::filesystem::remove(path);
  EXPECT_EQ(back.size(), image.size());
  EXPECT_EQ(back.pixelColor(50, 20), Rgb(clRed));
}

TEST_F(QtFormTest, FormsBeyondThePixelLimitAreNotRendered) {
  // 30000 x 30000 pixels would take gigabytes; the refusal comes first.
  form->setClientWidth(30000);
  form->setClientHeight(30000);
  try {
    RenderFormToImage(*form);
    FAIL() << "rendered";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message().find("Form too large to render (30000x30000 pixels"), std::string::npos)
        << e.Message();
  }
  form->setClientHeight(100);
  EXPECT_EQ(RenderFormToImage(*form).width(), 30000);
}

TEST_F(QtFormTest, RealFontsMeasureAndMissingFamiliesFallBack) {
  TFont font;
  font.setName("MS Sans Serif");
  font.setHeight(-13);
  font.setStyle({fsBold, fsUnderline});
  const QFont q = FontFor(font);
  EXPECT_EQ(q.family(), "DejaVu Sans");
  EXPECT_EQ(q.pixelSize(), 13);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.underline());
  EXPECT_FALSE(q.italic());
  const TSize wide = CurrentBackend().TextExtent(font, "WWWW");
  const TSize narrow = CurrentBackend().TextExtent(font, "iiii");
  EXPECT_GT(wide.Width, narrow.Width);
  EXPECT_GE(wide.Height, 13);
}

TEST_F(QtFormTest, MouseReachesTheControlUnderItAndMakesClicks) {
  auto* panel = Add<TPanel>(form.get(), {100, 20, 100, 80});
  auto* nested = Add<TProbe>(panel, {10, 10, 50, 30});
  auto* direct = Add<TProbe>(form.get(), {10, 10, 40, 40});

  SendMouseClick(*form, 20, 25);
  EXPECT_EQ(direct->clicks, 1);
  ASSERT_EQ(direct->downs.size(), 1u);
  EXPECT_EQ(direct->downs[0].at, (TPoint{10, 15}));

  SendMouseClick(*form, 125, 45);
  EXPECT_EQ(nested->clicks, 1);
  EXPECT_EQ(nested->downs.at(0).at, (TPoint{15, 15}));

  // The right button goes down but does not click; nor does a press released
  // outside the control, nor a click on empty ground.
  SendMouseClick(*form, 20, 25, Qt::RightButton);
  EXPECT_EQ(direct->downs.back().button, mbRight);
  SendMousePress(*form, 20, 25);
  SendMouseRelease(*form, 230, 110);
  SendMouseClick(*form, 230, 110);
  EXPECT_EQ(direct->clicks, 1);
  EXPECT_EQ(nested->clicks, 1);
}

// Input that still arrives at a window after its form went: a move, a click
// and a tooltip request at two points, a paint and a close.
void PesterTheWindow(QWidget* window) {
  for (const QPoint at : {QPoint(15, 15), QPoint(200, 100)}) {
    const QPoint global = window->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    QHelpEvent tip(QEvent::ToolTip, at, global);
    QApplication::sendEvent(window, &tip);
  }
  QImage image(240, 120, QImage::Format_RGB32);
  window->render(&image);
  window->close();
}

TEST_F(QtFormTest, AClickHandlerMayFreeTheForm) {
  // Every step that reaches the form or its label is written down outside
  // them. After "form freed" nothing may follow: not the rest of the click,
  // nor input that still arrives at the form's window before the window goes.
  // The form is freed for real, where the sanitizer build stops at any touch
  // of its memory; and destroyed in storage the test keeps, where a ghost form
  // then takes its place and writes down whatever still reaches that address,
  // which every build sees.
  form.reset();
  for (const bool haunted : {true, false}) {
    SCOPED_TRACE(haunted ? "destroyed, a ghost in its place" : "freed");
    std::vector<std::string> steps;
    // Small handlers, kept inside the controls' own event slots.
    const auto note = [&steps](const char* step) {
      return [&steps, step](auto&&...) { steps.push_back(step); };
    };
    const auto listen = [&note](TControl& c, const char* down, const char* up, const char* move) {
      c.setOnMouseDown(TMouseEvent(note(down)));
      c.setOnMouseUp(TMouseEvent(note(up)));
      c.setOnMouseMove(TMouseMoveEvent(note(move)));
    };
    alignas(TForm) unsigned char storage[sizeof(TForm)];
    TForm* raw = haunted ? new (storage) TForm(nullptr) : new TForm(nullptr);
    TForm* ghost = nullptr;
    raw->SetBounds(0, 0, 240, 120);
    auto* label = new TLabel(raw);
    label->SetBounds(10, 10, 40, 20);
    label->setParent(raw);
    listen(*raw, "form down", "form up", "form move");
    listen(*label, "label down", "label up", "label move");
    raw->setOnClick(TNotifyEvent(note("form click")));
    label->setOnClick(TNotifyEvent([&, raw](TObject*) {
      steps.push_back("label click");
      // This handler goes with the label: copy all it needs afterwards first.
      TForm* const form = raw;
      auto* const trail = &steps;
      auto* const ghostSlot = &ghost;
      const auto listenAgain = listen;
      if (!haunted) {
        delete form;
      } else {
        form->~TForm();
        *ghostSlot = new (form) TForm(nullptr);
        listenAgain(**ghostSlot, "ghost down", "ghost up", "ghost move");
        (*ghostSlot)->setOnClick(TNotifyEvent([trail](TObject*) {
          trail->push_back("ghost click");
        }));
      }
      trail->push_back("form freed");
    }));
    const TGuardedPtr<TForm> formAlive(raw);
    QPointer<QWidget> window = FormWidget(*raw);

    SendMouseClick(*raw, 15, 15);
    EXPECT_FALSE(formAlive);
    ASSERT_FALSE(window.isNull());  // it goes once control is back in the event loop
    EXPECT_FALSE(window->isVisible());
    PesterTheWindow(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());  // the window went after its form

    EXPECT_EQ(steps,
              (std::vector<std::string>{"label down", "label up", "label click", "form freed"}));
    if (ghost != nullptr) ghost->~TForm();
  }
}

TEST_F(QtFormTest, HintsShowAsTooltipsWhenShowHintIsOn) {
  auto* label = Add<TLabel>(form.get(), {10, 10, 40, 20});
  label->setHint("Short|A longer help text");
  EXPECT_EQ(SendToolTipRequest(*form, 15, 15), "");
  label->setShowHint(true);
  EXPECT_EQ(SendToolTipRequest(*form, 15, 15), "Short");
  EXPECT_EQ(SendToolTipRequest(*form, 100, 100), "");
}

TCursorImage HandMadeCursor() {
  // One 32-bit row per line: black, white, transparent, inverted, then transparent.
  TCursorImage image;
  image.Width = 8;
  image.Height = 2;
  image.HotSpotX = 3;
  image.HotSpotY = 1;
  image.AndMask = {0b00111111, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  image.XorMask = {0b01010000, 0, 0, 0, 0, 0, 0, 0};
  return image;
}

TEST(QtCursor, MasksBecomeBitmapAndMaskWithTheHotSpot) {
  const TCursorImage image = HandMadeCursor();
  ASSERT_EQ(image.PixelAt(0, 0), TCursorImage::Pixel::Black);
  ASSERT_EQ(image.PixelAt(1, 0), TCursorImage::Pixel::White);
  ASSERT_EQ(image.PixelAt(2, 0), TCursorImage::Pixel::Transparent);
  ASSERT_EQ(image.PixelAt(3, 0), TCursorImage::Pixel::Inverted);

  const QCursor cursor = CursorFromImage(image);
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(3, 1));
  const QImage bits = cursor.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(bits.size(), QSize(8, 2));
  // Set bits read back as black.
  const auto set = [](const QImage& img, int x, int y) {
    return img.pixelColor(x, y) == Qt::black;
  };
  const struct {
    int x;
    bool bit, opaque;
  } expected[] = {
      {0, true, true}, {1, false, true}, {2, false, false}, {3, true, true}, {4, false, false}};
  for (const auto& e : expected) {
    EXPECT_EQ(set(bits, e.x, 0), e.bit) << e.x;
    EXPECT_EQ(set(mask, e.x, 0), e.opaque) << e.x;
  }
  EXPECT_FALSE(set(mask, 0, 1));
}

TEST_F(QtFormTest, EachControlShowsItsCursorFromTheScreenTable) {
  constexpr TCursor kTestCursor = 42;
  Screen->setCursors(kTestCursor, std::make_shared<TCursorImage>(HandMadeCursor()));
  Screen->setCursors(kTestCursor + 1, nullptr);
  auto* custom = Add<TProbe>(form.get(), {10, 10, 40, 40});
  custom->setCursor(kTestCursor);
  auto* beam = Add<TProbe>(form.get(), {60, 10, 40, 40});
  beam->setCursor(crIBeam);
  auto* none = Add<TProbe>(form.get(), {110, 10, 40, 40});
  none->setCursor(kTestCursor + 1);
  QWidget* window = FormWidget(*form);

  SendMouseMove(*form, 20, 20);
  EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(window->cursor().hotSpot(), QPoint(3, 1));
  SendMouseMove(*form, 70, 20);
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  SendMouseMove(*form, 120, 20);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  SendMouseMove(*form, 200, 100);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(QtFormTest, ModalLoopEndsOnModalResultOrClose) {
  {
    TScopedModalDriver driver([this](QWidget*) { form->setModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
  }
  EXPECT_FALSE(FormWidget(*form)->isVisible());

  TScopedModalDriver driver([](QWidget* window) { window->close(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST(QtMenu, PopupShowsTheItemsAndRunsTheChosenOne) {
  TPopupMenu menu(nullptr);
  int opened = 0, copied = 0;
  const struct {
    const char* caption;
    bool isDefault;
    int* counter;
  } items[] = {{"&Open", true, &opened}, {"-", false, nullptr}, {"&Copy", false, &copied}};
  for (const auto& i : items) {
    auto* item = new TMenuItem(&menu);
    item->setCaption(i.caption);
    item->setDefault(i.isDefault);
    if (i.counter) item->setOnClick(TNotifyEvent([c = i.counter](TObject*) { ++*c; }));
    menu.Items()->Add(item);
  }
  QStringList shown;
  bool openIsBold = false;
  TScopedModalDriver driver([&](QWidget* window) {
    auto* popup = qobject_cast<QMenu*>(window);
    if (popup == nullptr) return;
    for (QAction* a : popup->actions()) {
      shown << (a->isSeparator() ? QString("-") : a->text());
      if (a->text() == "&Open") openIsBold = a->font().bold();
    }
    popup->setActiveAction(popup->actions().last());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(popup, &enter);
  });
  menu.Popup(10, 10);
  EXPECT_EQ(shown, (QStringList{"&Open", "-", "&Copy"}));
  EXPECT_TRUE(openIsBold);
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(opened, 0);
}

}  // namespace
