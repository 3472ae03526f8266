// The syntax layer of text form files: parsing, errors, encodings, writing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vcl/textform.h"

namespace {

using vcl::EFormError;
using vcl::ParseTextForm;
using vcl::TFormObject;
using vcl::TFormValue;
using vcl::TFormValueKind;

// Tests the syntax layer on its own. ParseTextForm builds a TFormObject tree of names, class
// names, typed TFormValue properties, children and source positions. WriteTextForm turns a tree
// back into text, and SameFormContent compares two trees. Tests range from a corpus round trip
// through value kinds, keyword case, number limits, UTF-16 string escapes, line ends and
// encodings, error positions, the nesting limit and writer layout, to PrintableText quoting.
// ReadFile reads in binary mode so line ends and encoding bytes reach the parser unchanged.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Returns the first property whose name matches exactly, case included, and throws if there is
// none.
const TFormValue& Prop(const TFormObject& obj, std::string_view name) {
  for (const auto& p : obj.Properties)
    if (p.Name == name) return p.Value;
  throw std::runtime_error("no property " + std::string(name));
}

std::string CaptionOf(const std::string& text) {
  return Prop(ParseTextForm(text), "Caption").Text;
}

// Every public form file of the corpus parses, and what the writer makes of
// it parses back to the same tree and is written identically again.
TEST(TextFormCorpus, EveryFileParsesAndRoundTrips) {
  // The corpus lives beside the repository, not in it.
  if (!std::filesystem::is_directory(CORPUS_DIR))
    GTEST_SKIP() << "skipped: no form corpus at " << CORPUS_DIR;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CORPUS_DIR)) {
    const auto ext = entry.path().extension();
    // Only .dfm and .lfm files count toward the total below.
    if (ext != ".dfm" && ext != ".lfm") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = ReadFile(entry.path());
    TFormObject tree;
    // A parse failure is recorded, and that file's round trip is skipped.
    try {
      tree = ParseTextForm(text);
    } catch (const EFormError& e) {
      ADD_FAILURE() << e.Message();
      continue;
    }
    const std::string written = vcl::WriteTextForm(tree);
    const TFormObject again = ParseTextForm(written);
    // The trees must match, and writing the reparsed tree must give the same text, so one write
    // already reaches a fixed point.
    EXPECT_TRUE(vcl::SameFormContent(tree, again));
    EXPECT_EQ(vcl::WriteTextForm(again), written);
  }
  // Requires at least 50 files, so an empty or wrong directory fails instead of passing.
  EXPECT_GE(files, 50);
}

TEST(TextFormParser, StructureAndValueKinds) {
  const TFormObject root =
      ParseTextForm(ReadFile(std::filesystem::path(TEST_DATA_DIR) / "forms/features.dfm"));
  EXPECT_EQ(root.Name, "Form1");
  EXPECT_EQ(root.ClassName, "TForm1");
  EXPECT_EQ(Prop(root, "Caption").Text, "It's \r\ntwo\u263A\U0001F600!");
  EXPECT_EQ(Prop(root, "Value").Kind, TFormValueKind::Float);
  EXPECT_DOUBLE_EQ(Prop(root, "Value").Float, 150.0);
  EXPECT_DOUBLE_EQ(Prop(root, "When").Float, 12.0);
  // A float literal keeps its suffix letter separately from its value.
  EXPECT_EQ(Prop(root, "When").FloatSuffix, 'd');
  EXPECT_EQ(Prop(root, "Hex").Integer, 0x7FFFFFFF);
  EXPECT_EQ(Prop(root, "Neg").Integer, -42);
  const TFormValue& style = Prop(root, "Font.Style");
  ASSERT_EQ(style.Kind, TFormValueKind::Set);
  ASSERT_EQ(style.Items.size(), 2u);
  EXPECT_EQ(style.Items[1].Text, "fsItalic");
  EXPECT_TRUE(Prop(root, "Empty").Items.empty());
  const TFormValue& lines = Prop(root, "Lines.Strings");
  ASSERT_EQ(lines.Items.size(), 2u);
  EXPECT_EQ(lines.Items[1].Text, "two");
  const TFormValue& cols = Prop(root, "Cols");
  ASSERT_EQ(cols.CollectionItems.size(), 2u);
  EXPECT_EQ(cols.CollectionItems[0].Properties.at(0).Value.Integer, 10);
  EXPECT_EQ(cols.CollectionItems[1].Index, 2);
  EXPECT_EQ(Prop(root, "Data").Bytes, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Name, "");
  EXPECT_EQ(root.Children[0].ClassName, "TTimer");
  EXPECT_EQ(root.Children[1].Kind, vcl::TFormObjectKind::Inherited);
  EXPECT_EQ(root.Children[1].Index, 3);
  ASSERT_EQ(root.Children[1].Children.size(), 1u);
  EXPECT_EQ(root.Children[1].Children[0].Kind, vcl::TFormObjectKind::Inline);
  EXPECT_EQ(root.Children[1].Line, 24);
  EXPECT_EQ(root.Children[1].Column, 3);
}

TEST(TextFormParser, KeywordsInAnyCaseAndValueOnNextLine) {
  const TFormObject root =
      ParseTextForm("OBJECT f: TF\n  Caption =\n    'x'\n  Object Inner: TI\n  END\nEnd");
  EXPECT_EQ(Prop(root, "Caption").Text, "x");
  ASSERT_EQ(root.Children.size(), 1u);
  EXPECT_EQ(root.Children[0].Name, "Inner");
}

// Integers are 64-bit. A 64-bit hex literal with the top bit set wraps to negative, so
// $FFFFFFFFFFFFFFFF is -1. $80000005 has fewer digits and stays positive.
TEST(TextFormParser, NumbersAtTheEdges) {
  struct Case {
    const char* literal;
    std::int64_t value;
  } cases[] = {
      {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", -1},          {"-$10", -16},
      {"$80000005", 0x80000005LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    const TFormValue v =
        Prop(ParseTextForm(std::string("object a: T\n X = ") + c.literal + "\nend"), "X");
    EXPECT_EQ(v.Kind, TFormValueKind::Integer);
    EXPECT_EQ(v.Integer, c.value);
  }
}

// '#' codes are UTF-16 code units. A high code followed by a low one joins into one character,
// even across '+'. An unpaired or out-of-order code becomes U+FFFD. Codes may be decimal (#228,
// #66) or hex (#$41).
TEST(TextFormParser, StringEscapesAreUtf16CodeUnits) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"'a'#13#10'b'", "a\r\nb"},
      {"#$41#66", "AB"},
      {"'it''s'", "it's"},
      {"''", ""},
      {"#$D83D#$DE00", "\U0001F600"},     // a pair joins into one character
      {"#$D83D + #$DE00", "\U0001F600"},  // also across '+'
      {"#$D83D'x'", "\uFFFDx"},           // a lone high surrogate
      {"#$DE00#$D83D", "\uFFFD\uFFFD"},   // wrong order
      {"#228'rger'", "\u00E4rger"},
      {"'x' +\n  'y' + 'z'", "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CaptionOf(std::string("object a: T\n Caption = ") + c.value + "\nend"), c.expected);
  }
}

TEST(TextFormParser, LineEndsAndEncodings) {
  // CR LF, a stray CR at the end, LF, mixed.
  EXPECT_EQ(CaptionOf("object a: T\r\n Caption = 'x'\r\nend\r"), "x");
  EXPECT_EQ(CaptionOf("object a: T\r\n Caption = 'x'\nend"), "x");
  // A byte order mark is skipped and columns count from after it.
  try {
    ParseTextForm("\xEF\xBB\xBFobject a: T\n ?");
    FAIL();
  } catch (const EFormError& e) {
    EXPECT_EQ(e.Message(), "2:2: unexpected character '?'");
  }
  // Not UTF-8: read as Windows-1252.
  EXPECT_EQ(CaptionOf("object a: T\n Caption = 'Gr\xFC\xDF"
                      "e \x80'\nend"),
            "Gr\u00FC\u00DFe \u20AC");
  // With a byte order mark the file is UTF-8; a stray byte becomes U+FFFD.
  EXPECT_EQ(CaptionOf("\xEF\xBB\xBFobject a: T\n Caption = '\xC3\xA4\xFC'\nend"), "\u00E4\uFFFD");
  // Columns count characters, not bytes.
  try {
    // Each ä is one column: "'" is column 12, the two ä are 13 and 14, and '?' is 17. Counted in
    // bytes it would be 19.
    ParseTextForm("object a: T\n Caption = '\xC3\xA4\xC3\xA4' ?\nend");
    FAIL();
  } catch (const EFormError& e) {
    EXPECT_EQ(e.Column(), 17);  // 19 in bytes
  }
}

struct BrokenCase {
  const char* text;
  int line;
  int column;
  const char* what;
};

class TextFormBroken : public testing::TestWithParam<BrokenCase> {};

// Message() must always be "line:column: " followed by What().
TEST_P(TextFormBroken, ReportsPositionAndReason) {
  const BrokenCase& c = GetParam();
  try {
    ParseTextForm(c.text);
    FAIL() << "parsed";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.What(), c.what);
    EXPECT_EQ(e.Line(), c.line);
    EXPECT_EQ(e.Column(), c.column);
    EXPECT_EQ(e.Message(), std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + c.what);
  }
}

// Edge rows: $10000000000000000 needs 65 bits, a second top-level "object" is trailing content,
// and a number where a property name would go is read as a missing 'end'.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFormBroken,
    testing::Values(
        BrokenCase{"", 1, 1, "'object', 'inherited' or 'inline' expected but end of file found"},
        BrokenCase{"object a: T\n X = 1\n", 3, 1, "'end' expected but end of file found"},
        BrokenCase{"object a: T\n Caption = 'abc\nend", 2, 12, "unterminated string"},
        BrokenCase{"object a: T\n D = {\n  00ff\n  0g}\nend", 4, 4,
                   "bad hex digit 'g' in binary data"},
        BrokenCase{"object a: T\n D = {012}\nend", 2, 10,
                   "odd number of hex digits in binary data"},
        BrokenCase{"object a: T\n D = {01", 2, 9, "'}' expected but end of file found"},
        BrokenCase{"object a: T\n X 1\nend", 2, 4, "'=' expected but number found"},
        BrokenCase{"object a: T\n X =\nend", 3, 1, "value expected but 'end' found"},
        BrokenCase{"object a: T\n S = [a b]\nend", 2, 9, "',' or ']' expected but 'b' found"},
        BrokenCase{"object a: T\n S = [a, 'x']\nend", 2, 10,
                   "set element expected but string constant found"},
        BrokenCase{"object a: T\n L = ('x'\nend", 3, 1, "value expected but 'end' found"},
        BrokenCase{"object a: T\n L = ('x'", 2, 10, "')' expected but end of file found"},
        BrokenCase{"object a: T\n C = <x>\nend", 2, 7, "'item' or '>' expected but 'x' found"},
        BrokenCase{"object a: T\n C = <item X = 1>\nend", 2, 17, "'end' expected but '>' found"},
        BrokenCase{"object a: T\n X = 99999999999999999999\nend", 2, 6, "integer out of range"},
        BrokenCase{"object a: T\n X = $10000000000000000\nend", 2, 6, "integer out of range"},
        BrokenCase{"object a: T\n X = 1.5e\nend", 2, 10, "digits expected in exponent"},
        BrokenCase{"object a: T\n X = 12ab\nend", 2, 8, "bad character 'a' in number"},
        BrokenCase{"object a: T\n X = 1e999\nend", 2, 6, "number out of range"},
        BrokenCase{"object a: T\n X = #70000\nend", 2, 6, "character code out of range"},
        BrokenCase{"object a: T\n X = #x\nend", 2, 6, "character code expected after '#'"},
        BrokenCase{"object a: T\n X = 'a' + 1\nend", 2, 12,
                   "string constant expected but number found"},
        BrokenCase{"object a: T\n X = %\nend", 2, 6, "unexpected character '%'"},
        BrokenCase{"object a: T\n X = \x01\x7F\nend", 2, 7, "unexpected character #127"},
        BrokenCase{"object a: T\nend\nobject", 3, 1, "end of file expected but 'object' found"},
        BrokenCase{"object : T\nend", 1, 8, "object name or class name expected but ':' found"},
        BrokenCase{"object a: 'T'\nend", 1, 11, "class name expected but string constant found"},
        BrokenCase{"object a: T [x]\nend", 1, 14, "integer expected but 'x' found"},
        BrokenCase{"object a: T\n 5 = 1\nend", 2, 2, "'end' expected but number found"}));

TEST(TextFormParser, NestingLimitGivesAnErrorNotACrash) {
  std::string ok;
  // Exactly MaxFormNesting nested objects are accepted; the next test adds one more level.
  for (int i = 0; i < vcl::MaxFormNesting; ++i) ok += "object a: T\n";
  for (int i = 0; i < vcl::MaxFormNesting; ++i) ok += "end\n";
  EXPECT_NO_THROW(ParseTextForm(ok));

  try {
    ParseTextForm("object a: T\n" + ok + "end\n");
    FAIL();
  } catch (const EFormError& e) {
    // The error is raised at the opening line one level too deep, line MaxFormNesting + 1.
    EXPECT_EQ(e.Line(), vcl::MaxFormNesting + 1);
    EXPECT_EQ(e.What(), "nesting deeper than 200 levels");
  }
  // Lists count too: 100000 opening parentheses.
  try {
    // The limit also covers parentheses, so a deep list gives an error rather than exhausting the
    // stack.
    ParseTextForm("object a: T\n X = " + std::string(100000, '('));
    FAIL();
  } catch (const EFormError& e) {
    EXPECT_EQ(e.What(), "nesting deeper than 200 levels");
  }
}

TEST(TextFormWriter, EscapesAndLayout) {
  TFormObject root;
  root.Name = "F";
  root.ClassName = "TF";
  vcl::TFormProperty p;
  p.Name = "Caption";
  p.Value.Kind = TFormValueKind::String;
  p.Value.Text = "it's\r\n\u00E4\x7F";
  root.Properties.push_back(p);
  p.Name = "Data";
  p.Value = {};
  p.Value.Kind = TFormValueKind::Binary;
  p.Value.Bytes.assign(33, 0xAB);
  root.Properties.push_back(p);
  TFormObject child;
  child.ClassName = "TTimer";
  root.Children.push_back(child);
  // Lines are indented two spaces per level. The quote is doubled, CR, LF and DEL become character
  // codes, and ä stays quoted text. Binary data puts 32 bytes (64 hex digits) per line, the rest
  // on the next line, closing the brace there. A child with no name is written as "object TTimer".
  EXPECT_EQ(vcl::WriteTextForm(root),
            "object F: TF\n"
            "  Caption = 'it''s'#13#10'\u00E4'#127\n"
            "  Data = {\n"
            "    ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB\n"
            "    AB}\n"
            "  object TTimer\n"
            "  end\n"
            "end\n");
}

TEST(TextFormWriter, InvalidUtf8InAStringBecomesReplacementCharacter) {
  TFormObject root;
  root.ClassName = "TF";
  vcl::TFormProperty p;
  p.Name = "S";
  p.Value.Kind = TFormValueKind::String;
  p.Value.Text =
      "a\xFF"
      "b";
  root.Properties.push_back(p);
  const std::string written = vcl::WriteTextForm(root);
  // The invalid byte is written as #65533 and reads back as U+FFFD.
  EXPECT_NE(written.find("'a'#65533'b'"), std::string::npos) << written;
  EXPECT_EQ(Prop(ParseTextForm(written), "S").Text, "a\uFFFDb");
}

}  // namespace

namespace {

TEST(TextFormErrors, QuoteWhatTheFileHoldsWithUnprintableBytesEscaped) {
  const struct {
    std::string text, shown;
  } rows[] = {
      {"plain 'Caption' = ä€𝄞", "plain 'Caption' = ä€𝄞"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
      {"line\nnext\ttab\r", "line\\nnext\\ttab\\r"},
      {"Cap\xc3tion", "Cap\\xC3tion"},  // not UTF-8
      {"\xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80", "\\xED\\xA0\\x80 \\xC0\\xAF \\xF4\\x90\\x80\\x80"},
      {"cut \xe2\x82", "cut \\xE2\\x82"},
      {"soft\u00adhyphen \u202eevil\u202c \ufeffbom \u0085",
       "soft\\u00ADhyphen \\u202Eevil\\u202C \\uFEFFbom \\u0085"},
  };
  for (const auto& row : rows) EXPECT_EQ(vcl::PrintableText(row.text), row.shown) << row.shown;
  // The constructor passes its message through the same escaping, so Message() and What() both
  // show the escaped form.
  const EFormError error(3, 7, "unknown property 'Cap\xc3tion\x01'");
  EXPECT_EQ(error.Message(), "3:7: unknown property 'Cap\\xC3tion\\x01'");
  EXPECT_EQ(error.What(), "unknown property 'Cap\\xC3tion\\x01'");
}

}  // namespace
