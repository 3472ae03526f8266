// Where a saved address list ends up: through a symbolic link the link's
// target is written and the link stays; a new file gets the mode the
// process's umask allows. Both ways of saving a list are held to it: the
// registry's and the string list's own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/process_env.h"
#include "support/urllabel_support.h"

using namespace urllabel;
using testing_support::ReadFile;
using testing_support::TScopedUrlBase;
namespace fs = std::filesystem;

namespace {

struct Saver {
  const char* name;
  std::function<void(const std::string& path)> save;
};

class ListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/urllabel_listfile_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    base->OtherUrls()->Add("one.example");
    base->OtherUrls()->Add("two.example");
    list.Add("one.example");
    list.Add("two.example");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<Saver> Savers() {
    return {{"registry", [this](const std::string& p) { base->SaveToFile(true, p); }},
            {"string list", [this](const std::string& p) { list.SaveToFile(p); }}};
  }
  // Every entry below `folder`, links included, by path relative to it.
  std::vector<std::string> Tree(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The permission bits of a file, written in octal ("0640").
  static std::string ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return Octal(st.st_mode & 07777);
  }
  static std::string Octal(mode_t bits) {
    char text[8];
    std::snprintf(text, sizeof text, "0%03o", static_cast<unsigned>(bits));
    return text;
  }

  static constexpr const char* kSaved = "one.example\r\ntwo.example\r\n";
  TScopedUrlBase base;
  vcl::TStringList list;
  fs::path dir;
};

// Sets the process's umask for the life of the object.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : FOld(::umask(mask)) {}
  ~ScopedUmask() { ::umask(FOld); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t FOld;
};

}  // namespace

TEST_F(ListFile, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
  const struct {
    const char* link;    // where the save is asked for
    const char* points;  // what the link holds
  } rows[] = {
      {"same.txt", "real/list.txt"},         // relative, into a sub-folder
      {"links/up.txt", "../real/list.txt"},  // relative, from another folder
      {"abs.txt", nullptr},                  // absolute (filled in below)
      {"chain.txt", "same.txt"},             // a link to a link
  };
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "links");
  const fs::path target = dir / "real" / "list.txt";
  const std::string absolute = target.string();
  { std::ofstream(target, std::ios::binary) << "old\r\n"; }
  for (const auto& row : rows)
    fs::create_symlink(row.points ? row.points : absolute.c_str(), dir / row.link);
  const std::vector<std::string> before = Tree(dir);

  for (const Saver& saver : Savers()) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(saver.name) + " through " + row.link);
      { std::ofstream(target, std::ios::binary) << "old\r\n"; }
      ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
      saver.save((dir / row.link).string());

      EXPECT_TRUE(fs::is_symlink(dir / row.link));
      std::error_code notALink;
      EXPECT_EQ(fs::read_symlink(dir / row.link, notALink).string(),
                row.points ? row.points : absolute);
      EXPECT_EQ(ReadFile(target), kSaved);
      EXPECT_EQ(ModeOf(target), "0604");  // the target's mode, not the link's
      EXPECT_EQ(Tree(dir), before);       // nothing added, nothing left behind
    }
  }
}

TEST_F(ListFile, ANewFileGetsTheModeTheUmaskAllows) {
  const struct {
    mode_t umask;
    mode_t mode;
  } rows[] = {{027, 0640}, {077, 0600}, {022, 0644}, {002, 0664}, {0, 0666}};
  for (const Saver& saver : Savers()) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(saver.name) + " with umask " + Octal(row.umask));
      const fs::path file = dir / "new.txt";
      fs::remove(file);
      {
        ScopedUmask mask(row.umask);
        saver.save(file.string());
      }
      EXPECT_EQ(ReadFile(file), kSaved);
      EXPECT_EQ(ModeOf(file), Octal(row.mode));
    }
  }
}
