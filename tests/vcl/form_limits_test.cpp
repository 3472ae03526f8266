// What a form file may demand: its size, coordinates, font heights and
// picture sizes are bounded, and each bound fails with a message that says so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace {

using namespace vcl;

// Each test in this fixture starts by registering the framework classes, so text naming TForm,
// TPanel or TLabel can be read.
class FormLimits : public testing::Test {
 protected:
  void SetUp() override { RegisterFrameworkClasses(); }
};

// Wraps property lines or nested objects in a TForm object named Form1, closing it with its own
// end line.
std::string Form(const std::string& body) {
  return "object Form1: TForm\n" + body + "end\n";
}

// Each case sits one step past a bound and must be refused with a message naming the value and the
// property. For example, Top = -4194305 is one below -MaxCoordinate, and Font.Height = 4097 is one
// above MaxFontHeight.
TEST_F(FormLimits, ValuesThatWouldOverflowAreRefusedWhereTheyAreRead) {
  const struct {
    const char* body;
    const char* what;
  } cases[] = {
      {"  Left = 2147483600\n", "integer 2147483600 out of range for 'Left' (Integer)"},
      {"  Top = -4194305\n", "integer -4194305 out of range for 'Top' (Integer)"},
      {"  ClientWidth = 30000000\n", "integer 30000000 out of range for 'ClientWidth' (Integer)"},
      {"  ClientHeight = -2147483648\n",
       "integer -2147483648 out of range for 'ClientHeight' (Integer)"},
      {"  Font.Height = -2147483648\n",
       "integer -2147483648 out of range for 'Font.Height' (Integer)"},
      {"  Font.Height = 4097\n", "integer 4097 out of range for 'Font.Height' (Integer)"},
      {"  object P: TPanel\n    Width = 2147483647\n  end\n",
       "integer 2147483647 out of range for 'Width' (Integer)"},
      {"  object P: TPanel\n    BorderWidth = -1\n  end\n",
       "integer -1 out of range for 'BorderWidth' (Integer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      // The result is held by a unique_ptr so that a read that wrongly succeeds does not leak the
      // form before the failure is recorded.
      std::unique_ptr<TComponent> form(ReadComponentFromText(Form(c.body), nullptr));
      ADD_FAILURE() << "read succeeded";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.What(), c.what);
    }
  }
}

// These values sit exactly on the bounds and must be read without complaint.
TEST_F(FormLimits, ValuesAtTheLimitsAreRead) {
  std::unique_ptr<TComponent> form(ReadComponentFromText(
      Form("  Left = -4194304\n  Top = 4194304\n  Font.Height = -4096\n"
           "  object P: TPanel\n    Left = 4194304\n    Width = 4194304\n  end\n"),
      nullptr));
  auto& f = dynamic_cast<TForm&>(*form);
  EXPECT_EQ(f.Left(), -MaxCoordinate);
  EXPECT_EQ(f.Font()->Height(), -MaxFontHeight);
  const auto& panel = dynamic_cast<TControl&>(*form->FindComponent("P"));
  // The panel's Left of 4194304 plus its Width of 4194304 gives a Right of 8388608, so an edge may
  // reach twice MaxCoordinate even though each value alone is bounded.
  EXPECT_EQ(panel.BoundsRect().Right, 2 * MaxCoordinate);
}

TEST(ControlLimits, CodeThatPassesHugeValuesGetsThemClamped) {
  TPanel panel(nullptr);
  // Code that calls setters directly is clamped, not refused. Left INT_MAX-5 becomes
  // MaxCoordinate, and width INT_MAX adds another MaxCoordinate. Top INT_MIN becomes
  // -MaxCoordinate, and height INT_MIN+1 clamps to -MaxCoordinate, giving Bottom -2*MaxCoordinate.
  panel.SetBounds(INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN + 1);
  const TRect r = panel.BoundsRect();
  EXPECT_EQ(r.Left, MaxCoordinate);
  EXPECT_EQ(r.Right, 2 * MaxCoordinate);
  EXPECT_EQ(r.Top, -MaxCoordinate);
  EXPECT_EQ(r.Bottom, -2 * MaxCoordinate);
  TFont font;
  font.setHeight(INT_MIN);
  EXPECT_EQ(font.Height(), -MaxFontHeight);
}

TEST_F(FormLimits, TextBeyondTheSizeLimitIsRefusedBeforeItIsParsed) {
  std::string text = Form("  Caption = 'x'\n");
  // Pads the valid form text with spaces after its end line until it is one byte over
  // MaxFormFileSize, so only its length can make it fail.
  text.resize(MaxFormFileSize + 1, ' ');
  // The EFormError handler comes first, so a parse error is told apart from the size refusal,
  // which arrives as another Exception.
  try {
    ReadComponentFromText(text, nullptr);
    FAIL() << "read succeeded";
  } catch (const EFormError&) {
    FAIL() << "parsed instead of refused";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("larger than the limit of 8388608 bytes"), std::string::npos)
        << e.Message();
  }
}

TEST_F(FormLimits, FormsOfMoreComponentsThanTheLimitAreRefused) {
  std::string text = "object Form1: TForm\n";
  // Adds MaxFormComponents-1 unnamed labels of two lines each. With the form itself, that is
  // exactly MaxFormComponents components.
  for (int i = 1; i < MaxFormComponents; ++i) text += "object TLabel\nend\n";
  TComponent owner(nullptr);
  {
    std::unique_ptr<TComponent> full(ReadComponentFromText(text + "end\n", nullptr));
    EXPECT_EQ(full->ComponentCount(), MaxFormComponents - 1);
  }
  try {
    ReadComponentFromText(text + "object Extra: TLabel\nend\nend\n", &owner);
    FAIL() << "read succeeded";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.What(), "more than 16384 components in one form");
    EXPECT_EQ(e.Line(), 2 * MaxFormComponents);
  }
  // The failed read was given an owner, and it must leave that owner with no components, so
  // nothing from the half-read form stays attached.
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(FormLimits, EndlessInputStopsAtTheSizeLimit) {
  // A device that never ends used to be read to the last byte of memory; it
  // is now not read at all.
  try {
    // A character device is refused by its file type before any byte is read, so the error is a
    // plain Exception rather than an EFormError.
    ReadComponentFromFile("/dev/zero", nullptr);
    FAIL() << "read succeeded";
  } catch (const EFormError& e) {
    FAIL() << e.Message();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Cannot read form file /dev/zero: not a regular file (a character device)");
  }
  // A pipe is read as a shell's process substitution hands it over, and one
  // that never ends stops at the limit.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // SIGPIPE is ignored so that, once the read end is closed, the writer thread's write returns an
  // error instead of killing the test process.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([fd = fds[1]] {
    const std::string spaces(65536, ' ');
    // Writes spaces until write fails, which happens only after the read end is closed below.
    while (write(fd, spaces.data(), spaces.size()) > 0) {
    }
    close(fd);
  });
  // The read end is opened again by name through /proc/self/fd, the way a process-substitution
  // path reaches a program.
  const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
  try {
    ReadComponentFromFile(path, nullptr);
    ADD_FAILURE() << "read succeeded";
  } catch (const EFormError& e) {
    ADD_FAILURE() << e.Message();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Form file " + path + " is larger than the limit of 8388608 bytes for a form file");
  }
  // The read end must be closed before join. Otherwise the writer stays blocked in write on a full
  // pipe and join never returns.
  close(fds[0]);
  writer.join();
}

// A component whose setter runs out of memory, as a huge picture or list might.
class THungry : public TComponent {
  VCL_DECLARE_CLASS(THungry)

 public:
  using TComponent::TComponent;
  int Appetite() const { return 0; }
  // Throws std::bad_alloc as soon as the reader assigns Appetite, standing in for a setter that
  // runs out of memory.
  void setAppetite(int) { throw std::bad_alloc(); }
};

// Publishes Appetite as an Integer property, so that form text can name it and reach setAppetite.
const TClassInfo& THungry::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<THungry>("THungry", &TComponent::StaticClassInfo())
          .Integer("Appetite", &THungry::Appetite, &THungry::setAppetite)
          .Build();
  return info;
}

TEST_F(FormLimits, RunningOutOfMemoryIsReportedAsSuch) {
  // THungry must be registered before text naming it can be read, and it is unregistered at the
  // end so later tests do not see it.
  RegisterClass(THungry::StaticClassInfo());
  TComponent owner(nullptr);
  EXPECT_THROW(
      ReadComponentFromText(
          "object H: THungry\n  object I: THungry\n    Appetite = 1\n  end\nend\n", &owner),
      EOutOfMemory);
  // The std::bad_alloc raised in the nested component's setter surfaces as EOutOfMemory, and the
  // owner is left with no components.
  EXPECT_EQ(owner.ComponentCount(), 0);
  UnRegisterClass(THungry::StaticClassInfo());
}

// The header of a 1-bit BMP file of the given size, with no pixel data.
std::vector<std::uint8_t> OneBitHeader(std::int32_t width, std::int32_t height) {
  // 62 bytes: a 14-byte file header, a 40-byte info header and two 4-byte palette entries, all
  // zero. No pixel data follows, so the dimensions alone must cause the refusal.
  std::vector<std::uint8_t> b(62, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(10, 62, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 1, 2);
  return b;
}

TEST(PictureLimits, PicturesBeyondThePixelLimitAreRefused) {
  TBitmap picture;
  // 4097 by 4096 is 16781312 pixels, which is 4096 over the 16777216 limit.
  const auto big = OneBitHeader(4097, 4096);
  try {
    picture.LoadFromBmp(big.data(), big.size());
    FAIL() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Invalid bitmap: dimensions too large (4097x4096; the limit is 16777216 pixels)");
  }
  // 8192 by 4096 is 33554432 pixels, over the limit, and the bitmap stays empty. 4096 by 4096 is
  // exactly 16777216 and is accepted.
  EXPECT_THROW(picture.SetSize(8192, 4096), Exception);
  EXPECT_TRUE(picture.Empty());
  picture.SetSize(4096, 4096);
  EXPECT_EQ(picture.Width(), 4096);
}

TEST(RenderLimits, FormsBeyondThePixelLimitAreRefused) {
  const struct {
    std::int64_t width, height;
    bool ok;
  } cases[] = {{7680, 4320, true},    {32768, 1024, true}, {32769, 1, false},
               {30000, 30000, false}, {8192, 4097, false}, {1, 32768, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    if (c.ok)
      EXPECT_NO_THROW(CheckRenderSize(c.width, c.height));
    else
      EXPECT_THROW(CheckRenderSize(c.width, c.height), Exception);
  }
}

}  // namespace
