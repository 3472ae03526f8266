// Replacing a file on disk: what may be replaced, what a symbolic link leads
// to, and what the new file keeps of the old one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/process_env.h"
#include "vcl/sysutils.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;

namespace {

class SaveFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/save_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Type, device, inode and link text: what "nothing changed" compares.
  std::string Describe(const fs::path& p) const {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return "missing";
    std::string d = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                    std::to_string(st.st_rdev);
    if (S_ISLNK(st.st_mode)) d += " -> " + fs::read_symlink(p).string();
    return d;
  }
  int Entries() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }

  fs::path dir;
};

TEST_F(SaveFile, RefusesAnythingButARegularFileAndChangesNothing) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socketPath = dir / "socket";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A private null device, so that nothing system-wide is at stake.
  const fs::path device = dir / "null";
  const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const fs::path folder = dir / "folder";
  fs::create_directory(folder);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);

  const struct {
    const char* name;
    fs::path link;  // what the saved-to name is a symlink to; empty: itself
    fs::path self;
    int reason;
    const char* words;  // the reason in words, where the code would lose it
  } cases[] = {
      {"fifo", {}, fifo, EINVAL, "not a regular file (a FIFO)"},
      {"socket", {}, socketPath, EINVAL, "not a regular file (a socket)"},
      {"device", {}, device, EINVAL, "not a regular file (a character device)"},
      {"folder", {}, folder, EISDIR, "is a folder"},
      {"link to a fifo", fifo, {}, EINVAL, "not a regular file (a FIFO)"},
      {"link to a device", device, {}, EINVAL, "not a regular file (a character device)"},
      {"link to a folder", folder, {}, EISDIR, "is a folder"},
      {"dangling link", dir / "nowhere" / "file", {}, ENOENT, nullptr},
      // As /dev/stdout is when the output is a pipe.
      {"link to a pipe", "/proc/self/fd/" + std::to_string(pipeFds[1]), {}, ENOENT, nullptr},
  };
  fs::create_symlink("loop", dir / "loop");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.self == device || c.link == device) && !haveDevice) continue;
    fs::path name = c.self;
    if (name.empty()) {
      name = dir / (std::string("link-") + c.name);
      fs::create_symlink(c.link, name);
    }
    const std::string before = Describe(name);
    const std::string targetBefore = c.link.empty() ? "" : Describe(c.link);
    const int entries = Entries();
    try {
      vcl::WriteFileAtomically(name.string(), "data");
      ADD_FAILURE() << "replaced";
    } catch (const vcl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.reason) << e.Message();
      EXPECT_EQ(e.Message().rfind("Cannot write " + name.string() + ": ", 0), 0u) << e.Message();
      // The words say what the code cannot: EINVAL reads "Invalid argument".
      if (c.words != nullptr) {
        EXPECT_EQ(e.Reason(), c.words);
        EXPECT_EQ(e.Message(), "Cannot write " + name.string() + ": " + c.words);
      }
    }
    EXPECT_EQ(Describe(name), before);
    if (!c.link.empty()) {
      EXPECT_EQ(Describe(c.link), targetBefore);
    }
    EXPECT_EQ(Entries(), entries) << "a temporary file stayed behind";
  }
  try {
    vcl::WriteFileAtomically((dir / "loop").string(), "data");
    ADD_FAILURE() << "replaced a link loop";
  } catch (const vcl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), ELOOP);
  }
  EXPECT_EQ(fs::read_symlink(dir / "loop"), "loop");
  close(pipeFds[0]);
  close(pipeFds[1]);
  close(sock);
}

TEST_F(SaveFile, FollowsALinkToARegularFileAndReplacesItsTarget) {
  const fs::path real = dir / "real.txt";
  { std::ofstream(real) << "old"; }
  chmod(real.c_str(), 0600);
  fs::create_symlink("real.txt", dir / "first");
  fs::create_symlink("first", dir / "second");
  vcl::WriteFileAtomically((dir / "second").string(), "new");
  EXPECT_EQ(ReadFile(real), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "second"));
  EXPECT_EQ(fs::read_symlink(dir / "first"), "real.txt");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SaveFile, LongestNamesStillSave) {
  const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
  for (long length : {limit - 8, limit - 7, limit - 1, limit}) {
    SCOPED_TRACE(length);
    // A name of multi-byte characters as well as a plain one.
    std::string name(static_cast<std::size_t>(length), 'n');
    std::string wide;
    while (wide.size() + 2 <= static_cast<std::size_t>(length)) wide += "\xC3\xA9";
    for (const std::string& n : {name, wide}) {
      const fs::path file = dir / n;
      vcl::WriteFileAtomically(file.string(), "first");
      vcl::WriteFileAtomically(file.string(), "second");
      EXPECT_EQ(ReadFile(file), "second");
      fs::remove(file);
    }
  }
  EXPECT_EQ(Entries(), 0);
}

// The set-user, set-group and sticky bits are kept with the permissions, as an
// editor keeps them: the file stays its owner's and its group's, so they give
// nobody more than the file had.
TEST_F(SaveFile, KeepsTheOwnerGroupAndModeWhereTheProcessMay) {
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 4321 : geteuid();
  const gid_t group = root ? 8765 : getegid();
  const mode_t modes[] = {0640, 02644, 01644, 04755};
  for (const mode_t mode : modes) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    const fs::path file = dir / "owned.txt";
    { std::ofstream(file) << "old"; }
    ASSERT_EQ(chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    vcl::WriteFileAtomically(file.string(), "new");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, mode) << "saved with mode " << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(ReadFile(file), "new");
    fs::remove(file);
  }
}

// The kernel's rule for opens through links in shared sticky folders (such
// as /tmp): a link there is followed only when it belongs to the one who
// follows it or to the folder's owner. Anyone may plant a link under a name
// that someone else is about to save to.
TEST_F(SaveFile, FollowsNoStrangersLinkInASharedStickyFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const uid_t stranger = 4321;
  const uid_t folderOwner = 5555;
  const fs::path victim = dir / "victim.txt";
  { std::ofstream(victim) << "precious"; }
  const fs::path victims = dir / "victims";
  fs::create_directory(victims);
  { std::ofstream(victims / "victim.txt") << "precious"; }

  const struct {
    const char* name;
    mode_t folderMode;
    uid_t linkOwner;
    bool throughFolder;  // the link names a folder on the way, not the file
    bool followed;
  } cases[] = {
      {"stranger's link, sticky and writable by all", 01777, stranger, false, false},
      {"stranger's link to a folder on the way", 01777, stranger, true, false},
      {"the folder owner's link", 01777, folderOwner, false, true},
      {"the saver's own link", 01777, 0, false, true},
      {"stranger's link, not sticky", 0777, stranger, false, true},
      {"stranger's link, sticky, not writable by all", 01775, stranger, false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = dir / ("shared" + std::to_string(n++));
    fs::create_directory(shared);
    ASSERT_EQ(chown(shared.c_str(), folderOwner, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    const fs::path link = shared / "link";
    fs::create_symlink(c.throughFolder ? victims : victim, link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, 0), 0);
    const fs::path name = c.throughFolder ? link / "victim.txt" : link;
    const fs::path target = c.throughFolder ? victims / "victim.txt" : victim;
    { std::ofstream(target) << "precious"; }
    try {
      vcl::WriteFileAtomically(name.string(), "replaced");
      EXPECT_TRUE(c.followed) << "followed the link";
      EXPECT_EQ(ReadFile(target), "replaced");
    } catch (const vcl::EInOutError& e) {
      EXPECT_FALSE(c.followed) << e.Message();
      EXPECT_EQ(e.ErrorCode(), EACCES);
      EXPECT_EQ(e.Reason(),
                "not following a symbolic link of another user (uid 4321) in the "
                "shared sticky folder " +
                    shared.string());
      EXPECT_EQ(e.Message(), "Cannot write " + name.string() + ": " + e.Reason());
      EXPECT_EQ(ReadFile(target), "precious");
      EXPECT_TRUE(fs::is_symlink(link));
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(shared)) ++entries;
    EXPECT_EQ(entries, 1) << "a file was left in the shared folder";
  }
}

}  // namespace
