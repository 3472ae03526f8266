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
  } cases[] = {
      {"fifo", {}, fifo, EINVAL},
      {"socket", {}, socketPath, EINVAL},
      {"device", {}, device, EINVAL},
      {"folder", {}, folder, EISDIR},
      {"link to a fifo", fifo, {}, EINVAL},
      {"link to a device", device, {}, EINVAL},
      {"link to a folder", folder, {}, EISDIR},
      {"dangling link", dir / "nowhere" / "file", {}, ENOENT},
      // As /dev/stdout is when the output is a pipe.
      {"link to a pipe", "/proc/self/fd/" + std::to_string(pipeFds[1]), {}, ENOENT},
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

}  // namespace
