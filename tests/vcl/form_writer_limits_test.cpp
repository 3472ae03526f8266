// What the writer writes the reader reads: the writer refuses, before writing
// anything, a form that the reader would refuse, and the largest form within
// the limits goes through a round trip. Also the parser's limit on values.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/limits.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

namespace {

using namespace vcl;

class FormWriterLimits : public testing::Test {
 protected:
  void SetUp() override { RegisterFrameworkClasses(); }
};

// A form at the component limit whose text is exactly at the size limit:
// unnamed dialogs (the smallest components written) and one label whose
// caption fills the rest.
TEST_F(FormWriterLimits, TheLargestFormWithinTheLimitsGoesThroughARoundTrip) {
  TForm form(nullptr);
  form.setName("Big");
  for (int i = 2; i < MaxFormComponents; ++i) new TOpenDialog(&form);
  auto* label = new TLabel(&form);
  label->setName("Filler");
  label->setAutoSize(false);
  label->setParent(&form);
  label->setCaption("x");
  const std::size_t small = WriteComponentToText(form).size();
  ASSERT_LT(small, MaxFormFileSize);
  label->setCaption(std::string(MaxFormFileSize - small + 1, 'x'));
  const std::string text = WriteComponentToText(form);
  ASSERT_EQ(text.size(), MaxFormFileSize);

  std::unique_ptr<TComponent> read(ReadComponentFromText(text, nullptr));
  EXPECT_EQ(read->ComponentCount(), MaxFormComponents - 1);
  EXPECT_EQ(WriteComponentToText(*read), text);

  // One byte more, or one component more, and nothing is written.
  const auto path = std::filesystem::temp_directory_path() / "form_writer_limits.dfm";
  std::filesystem::remove(path);
  label->setCaption(label->Caption() + "x");
  try {
    WriteComponentToFile(form, path.string());
    ADD_FAILURE() << "written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "The form Big cannot be written as a form file: its text would take 8388609 bytes, "
              "more than the limit of 8388608 bytes for a form file; nothing was written");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  label->setCaption("x");
  new TOpenDialog(&form);
  try {
    WriteComponentToText(form);
    ADD_FAILURE() << "written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "The form Big cannot be written as a form file: it has 131073 components, more "
              "than the limit of 131072 in one form; nothing was written");
  }
}

TEST_F(FormWriterLimits, FormsNestedDeeperThanTheReaderTakesAreRefused) {
  // The form is level 1, each panel one deeper, the label below them, and
  // its font style set one level deeper still.
  for (const auto& [panels, ok] :
       {std::pair{MaxFormNesting - 3, true}, {MaxFormNesting - 2, false}}) {
    SCOPED_TRACE(panels);
    TForm form(nullptr);
    form.setName("Deep");
    TWinControl* parent = &form;
    for (int i = 0; i < panels; ++i) {
      auto* panel = new TPanel(&form);
      panel->setName("P" + std::to_string(i));
      panel->setParent(parent);
      parent = panel;
    }
    auto* label = new TLabel(&form);
    label->setParent(parent);
    label->Font()->setStyle(TFontStyles{fsBold});
    label->setParentFont(false);
    if (ok) {
      const std::string text = WriteComponentToText(form);
      std::unique_ptr<TComponent> read(ReadComponentFromText(text, nullptr));
      EXPECT_EQ(WriteComponentToText(*read), text);
    } else {
      try {
        WriteComponentToText(form);
        ADD_FAILURE() << "written";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(": it nests 201 levels deep, more than the limit of 200; "
                                   "nothing was written"),
                  std::string::npos)
            << e.Message();
      }
    }
  }
}

TEST(FormValueLimits, MoreValuesThanTheLimitAreRefusedWhileParsing) {
  auto list = [](int items) {
    std::string text = "object F: TForm\n  L = (";
    for (int i = 0; i < items; ++i) text += "1 ";
    return text + ")\nend\n";
  };
  // The property's own value counts too.
  EXPECT_NO_THROW(ParseTextForm(list(MaxFormValues - 1)));
  try {
    ParseTextForm(list(MaxFormValues));
    ADD_FAILURE() << "parsed";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.What(), "more than 1048576 values in one form");
  }
}

}  // namespace
