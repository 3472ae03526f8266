/*
 * Exercises TStringList: appending and inserting by index, lookup that ignores Unicode case,
 * deletion, bounds errors and their messages, change notifications, copying, and saving to and
 * loading from files. The file tests share the TempDir fixture, which creates a fresh directory
 * under /tmp before each test and removes it with its contents afterwards. Lookups rely on folding
 * that can turn one character into two, such as sharp s into "ss". Saving ends every entry with CR
 * LF; loading splits on LF, drops a CR only right before it, and replaces the list's earlier
 * entries.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vcl/classes.h"

namespace vcl {
namespace {

std::vector<std::string> ItemsOf(const TStringList& list) {
  return list.Items();
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing XXXXXX in place and creates the directory, so the template
    // must be a writable array; if creation fails, the ASSERT stops the test before FDir is ever
    // used.
    char tmpl[] = "/tmp/vcl_stringlist_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    FDir = tmpl;
  }
  // Deletes the directory together with every file the test wrote into it.
  void TearDown() override { std::filesystem::remove_all(FDir); }

  std::string PathOf(const std::string& name) const { return (FDir / name).string(); }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode returns the bytes unchanged, so CR LF endings stay visible to the comparisons.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, before any test
    // reads the file back.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path FDir;
};

TEST(StringList, AddAppendsAndReturnsIndex) {
  TStringList list;
  EXPECT_EQ(list.Add("one"), 0);
  EXPECT_EQ(list.Add("two"), 1);
  EXPECT_EQ(list.Add("one"), 2);  // unsorted, duplicates allowed
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"one", "two", "one"}));
}

TEST(StringList, IndexOfIgnoresUnicodeCaseAndFindsFirst) {
  TStringList list;
  // "ärger" at index 4 also matches "äRGER", yet IndexOf must return 1, the lower index. "x\xFF"
  // is ill-formed: its ASCII letter folds while the byte \xFF must match exactly.
  for (const char* s : {"Zebra", "Ärger", "straße", "http://Example.com", "ärger", "", "x\xFF"})
    list.Add(s);
  struct {
    const char* Needle;
    int Index;
  } cases[] = {
      {"zebra", 0},   {"ZEBRA", 0},
      {"äRGER", 1},  // first of two matches
      {"STRASSE", 2}, {"HTTP://EXAMPLE.COM", 3},
      {"", 5},        {"X\xFF", 6},
      {"zebr", -1},   {"zebras", -1},
      {"arger", -1},  {"x\xFE", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(list.IndexOf(c.Needle), c.Index) << c.Needle;
}

TEST(StringList, IndexOfNonAsciiNeedleAgainstAsciiEntry) {
  TStringList list;
  list.Add("strasse");
  list.Add("k");
  EXPECT_EQ(list.IndexOf("STRAẞE"), 0);        // capital sharp s folds to "ss"
  EXPECT_EQ(list.IndexOf("\xE2\x84\xAA"), 1);  // Kelvin sign folds to "k"
  EXPECT_EQ(list.IndexOf("ä"), -1);
}

TEST(StringList, DeleteClosesTheGap) {
  TStringList list;
  for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
  list.Delete(1);
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "c", "d"}));
  list.Delete(2);
  list.Delete(0);
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"c"}));
  EXPECT_EQ(list.IndexOf("c"), 0);
}

TEST(StringList, OutOfRangeIndexRaises) {
  TStringList list;
  list.Add("a");
  list.Add("b");
  // Returns the exception text, or "no exception" when nothing throws, so a missing raise shows up
  // as a mismatched message.
  auto message = [](auto&& fn) -> std::string {
    try {
      fn();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no exception";
  };
  EXPECT_EQ(message([&] { (void)list[2]; }), "List index out of bounds (2)");
  EXPECT_EQ(message([&] { (void)list[-1]; }), "List index out of bounds (-1)");
  EXPECT_EQ(message([&] { list.Delete(5); }), "List index out of bounds (5)");
  EXPECT_EQ(message([&] { list.setStrings(2, "x"); }), "List index out of bounds (2)");
  EXPECT_EQ(message([&] { list.Insert(3, "x"); }), "List index out of bounds (3)");
  // None of the rejected calls changed the list.
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "b"}));
  // Index 2 equals Count here, so it is accepted while 3 was rejected.
  list.Insert(2, "c");  // inserting at Count appends
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(StringList, OnChangeFiresAfterEachChange) {
  TStringList list;
  std::vector<int> countsSeen;
  // Records Count at each notification, which shows that the handler runs after each change:
  // Insert gives 3, setStrings keeps 3, Delete gives 2, and the first Clear gives 0.
  list.OnChange = [&] { countsSeen.push_back(list.Count()); };
  list.Add("a");
  list.Add("b");
  list.Insert(0, "c");
  list.setStrings(0, "d");
  list.Delete(0);
  list.Clear();
  list.Clear();  // nothing to clear: no change
  EXPECT_EQ(countsSeen, (std::vector<int>{1, 2, 3, 3, 2, 0}));
}

TEST(StringList, AssignCopiesEntries) {
  TStringList a, b;
  a.Add("x");
  a.Add("Y");
  b.Add("old");
  b.Assign(&a);
  EXPECT_EQ(ItemsOf(b), ItemsOf(a));
  // b still holds two entries after a grows, so Assign copied the entries rather than sharing
  // them.
  a.Add("z");
  EXPECT_EQ(b.Count(), 2);
}

using StringListFile = TempDir;

TEST_F(StringListFile, SaveWritesCrLfAfterEveryEntry) {
  TStringList list;
  for (const char* s : {"http://a.example", "", "Äpfel", "x\xFF"}) list.Add(s);
  const std::string path = PathOf("list.txt");
  list.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path), std::string("http://a.example\r\n\r\nÄpfel\r\nx\xFF\r\n"));
  // Text() yields exactly the bytes that SaveToFile wrote.
  EXPECT_EQ(list.Text(), ReadBytes(path));
}

TEST_F(StringListFile, SaveOfEmptyListReplacesFileWithEmptyOne) {
  const std::string path = PathOf("list.txt");
  WriteBytes(path, "a much longer previous content\r\nsecond line\r\n");
  TStringList list;
  list.SaveToFile(path);
  // A size of 0 proves the old, longer content was truncated and not just overwritten from the
  // start.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);

  list.Add("b");
  list.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path), "b\r\n");
}

TEST_F(StringListFile, SaveToUnwritablePathRaisesWithNameAndReason) {
  TStringList list;
  list.Add("a");
  const std::string missingDir = PathOf("no/such/dir/list.txt");
  try {
    list.SaveToFile(missingDir);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(missingDir), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
  }
  // A directory cannot be opened for writing either.
  EXPECT_THROW(list.SaveToFile(FDir.string()), Exception);
}

TEST_F(StringListFile, LoadSplitsLines) {
  struct {
    const char* Bytes;
    std::vector<std::string> Lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // last line without ending
      {"a\n\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"a\rb\n", {"a\rb"}},  // a lone CR is part of the line
      {"Ä\r\n\xFF\n", {"Ä", "\xFF"}},
  };
  const std::string path = PathOf("in.txt");
  for (const auto& c : cases) {
    WriteBytes(path, c.Bytes);
    TStringList list;
    // "previous" appears in no expected result, so loading must drop existing entries.
    list.Add("previous");
    list.LoadFromFile(path);
    EXPECT_EQ(ItemsOf(list), c.Lines) << c.Bytes;
  }
}

TEST_F(StringListFile, LoadRoundTripsSave) {
  TStringList out, in;
  for (const char* s : {"one", "", "drei", "Straße"}) out.Add(s);
  const std::string path = PathOf("rt.txt");
  out.SaveToFile(path);
  in.LoadFromFile(path);
  EXPECT_EQ(ItemsOf(in), ItemsOf(out));
}

TEST_F(StringListFile, LoadOfMissingFileRaisesAndKeepsEntries) {
  TStringList list;
  list.Add("kept");
  const std::string path = PathOf("missing.txt");
  try {
    list.LoadFromFile(path);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
  }
  // The failed load left the existing entry in place.
  EXPECT_EQ(ItemsOf(list), (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace vcl
