// What the writer writes the reader reads: the writer refuses, before writing
// anything, a form that the reader would refuse, and the largest form within
// the limits goes through a round trip. Also the parser's limits on values
// and on text.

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

// The bytes of the string values in `object` and the objects inside it.
std::int64_t TextBytes(const TFormObject& object) {
  std::int64_t bytes = 0;
  auto value = [&bytes](const auto& self, const TFormValue& v) -> void {
    if (v.Kind == TFormValueKind::String) bytes += static_cast<std::int64_t>(v.Text.size());
    for (const TFormValue& item : v.Items) self(self, item);
    for (const TFormCollectionItem& item : v.CollectionItems)
      for (const TFormProperty& p : item.Properties) self(self, p.Value);
  };
  for (const TFormProperty& p : object.Properties) value(value, p.Value);
  for (const TFormObject& child : object.Children) bytes += TextBytes(child);
  return bytes;
}

// A form at every limit the writer checks: the most components (unnamed
// dialogs, the smallest components written), a label whose caption is all the
// text a form may hold, and whose name fills the file to its size limit.
TEST_F(FormWriterLimits, TheLargestFormWithinTheLimitsGoesThroughARoundTrip) {
  TForm form(nullptr);
  form.setName("Big");
  for (int i = 2; i < MaxFormComponents; ++i) new TOpenDialog(&form);
  auto* label = new TLabel(&form);
  label->setName("Filler");
  label->setAutoSize(false);
  label->setParent(&form);
  label->setCaption("x");
  // The form's other strings: its font's name, for one.
  const std::int64_t others = TextBytes(ParseTextForm(WriteComponentToText(form))) - 1;
  label->setCaption(std::string(MaxFormText - others, 'x'));
  const std::size_t small = WriteComponentToText(form).size();
  ASSERT_LT(small, MaxFormFileSize);
  label->setName("Filler" + std::string(MaxFormFileSize - small, 'x'));
  const std::string text = WriteComponentToText(form);
  ASSERT_EQ(text.size(), MaxFormFileSize);
  ASSERT_EQ(TextBytes(ParseTextForm(text)), MaxFormText);

  std::unique_ptr<TComponent> read(ReadComponentFromText(text, nullptr));
  EXPECT_EQ(read->ComponentCount(), MaxFormComponents - 1);
  EXPECT_EQ(WriteComponentToText(*read), text);

  // One byte more of the file or of its text, or one component more, and
  // nothing is written.
  const auto path = std::filesystem::temp_directory_path() / "form_writer_limits.dfm";
  std::filesystem::remove(path);
  auto refused = [&](const std::string& why) {
    try {
      WriteComponentToFile(form, path.string());
      ADD_FAILURE() << "written";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                "The form Big cannot be written as a form file: " + why + "; nothing was written");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
  };
  const std::string name = label->Name();
  label->setName(name + "x");
  refused(
      "its text would take 8388609 bytes, more than the limit of 8388608 bytes for a form file");
  label->setName("Filler");
  label->setCaption(label->Caption() + "x");
  refused("it holds 524289 bytes of text, more than the limit of 524288 in one form");
  label->setCaption("x");
  new TOpenDialog(&form);
  refused("it has 16385 components, more than the limit of 16384 in one form");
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

// Every string value counts, however it is written: quoted, as character
// codes, in pieces joined with '+', or as an item of a list.
TEST(FormValueLimits, MoreTextThanTheLimitIsRefusedWhileParsing) {
  const std::string half(MaxFormText / 3, 'x');
  const std::string rest(MaxFormText - 2 * half.size() - 2, 'y');
  const std::string within = "object F: TForm\n  Caption = '" + half + "'\n  Hint = '" + rest +
                             "' + #233\n  Items.Strings = (\n    '" + half + "')\nend\n";
  const TFormObject tree = ParseTextForm(within);
  ASSERT_EQ(tree.Properties.size(), 3u);
  EXPECT_EQ(tree.Properties[1].Value.Text.size(), rest.size() + 2);  // the accent is two bytes
  for (const std::string& more : {std::string("#233"), std::string("'z'")}) {
    SCOPED_TRACE(more);
    std::string text = within;
    text.insert(text.find("'" + rest + "'"), more + " + ");
    try {
      ParseTextForm(text);
      ADD_FAILURE() << "parsed";
    } catch (const EFormError& e) {
      EXPECT_EQ(e.What(), "more than 524288 bytes of text in one form");
      // Where the string that takes the text past the limit starts: the
      // list's item, the last one read.
      EXPECT_EQ(e.Line(), 5);
      EXPECT_EQ(e.Column(), 5);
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
