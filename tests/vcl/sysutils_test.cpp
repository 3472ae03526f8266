#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <string>

namespace vcl {
namespace {

struct TFoldCase {
  const char* A;
  const char* B;
  bool Same;
};

TEST(SameTextFolded, FoldsUnicodeCase) {
  const TFoldCase cases[] = {
      {"Ärger", "äRGER", true},
      {"Straße", "STRASSE", true},
      {"straße", "strasse", true},
      {"ΣΊΣΥΦΟΣ", "σίσυφος", true},  // final sigma folds like the others
      {"abc", "ABC", true},
      {"", "", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"Ä", "A", false},
      {"ﬁ", "FI", true},                        // ligature folds to two letters
      {"\xC3", "\xC3", true},                   // ill-formed, byte-wise
      {"A\xFF", "a\xFF", true},                 // ill-formed: ASCII letters still fold
      {"\xC3\x84\xFF", "\xC3\xA4\xFF", false},  // ill-formed: non-ASCII kept as is
  };
  for (const TFoldCase& c : cases) {
    EXPECT_EQ(SameTextFolded(c.A, c.B), c.Same) << c.A << " / " << c.B;
    EXPECT_EQ(FoldCase(c.A) == FoldCase(c.B), c.Same) << c.A << " / " << c.B;
  }
}

TEST(FoldCase, ReusesBufferWithoutLeftovers) {
  std::string out = "a much longer leftover string";
  FoldCaseInto("ÄB", out);
  EXPECT_EQ(out, "äb");
  FoldCaseInto("SS", out);
  EXPECT_EQ(out, "ss");
  FoldCaseInto("", out);
  EXPECT_EQ(out, "");
}

TEST(FoldCase, GrowingFoldOfLongText) {
  // Every "ΐ" (2 bytes) folds to three code points (6 bytes), more than the
  // first guess of the output size.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "ΐ";
  const std::string folded = FoldCase(text);
  EXPECT_EQ(folded.size(), 600u);
  EXPECT_TRUE(SameTextFolded(text, folded));
}

struct TUtf8Case {
  const char* Text;
  std::size_t Length;
  bool Valid;
};

TEST(Utf8, LengthAndValidity) {
  const TUtf8Case cases[] = {
      {"", 0, true},
      {"abc", 3, true},
      {"Ärger", 5, true},
      {"€", 1, true},
      {"😀x", 2, true},
      {"\xFF", 1, false},
      {"a\xE2\x82", 3, false},         // truncated sequence: two invalid bytes
      {"\xC0\xAF", 2, false},          // overlong
      {"\xED\xA0\x80", 3, false},      // surrogate
      {"\xF4\x90\x80\x80", 4, false},  // above U+10FFFF
  };
  for (const TUtf8Case& c : cases) {
    EXPECT_EQ(Utf8Length(c.Text), c.Length) << c.Text;
    EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << c.Text;
  }
}

TEST(Utf8, LeftNeverSplitsACharacter) {
  const std::string text = "aÄ€😀b";
  EXPECT_EQ(Utf8Left(text, 0), "");
  EXPECT_EQ(Utf8Left(text, 1), "a");
  EXPECT_EQ(Utf8Left(text, 2), "aÄ");
  EXPECT_EQ(Utf8Left(text, 3), "aÄ€");
  EXPECT_EQ(Utf8Left(text, 4), "aÄ€😀");
  EXPECT_EQ(Utf8Left(text, 5), text);
  EXPECT_EQ(Utf8Left(text, 99), text);
  // Invalid bytes count as one character each.
  EXPECT_EQ(Utf8Left("\xFF\xFEz", 2), "\xFF\xFE");
  EXPECT_EQ(Utf8Left("a\xE2\x82", 2), "a\xE2");
}

}  // namespace
}  // namespace vcl
