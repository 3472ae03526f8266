#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vcl/sysutils.h"

namespace vcl {

namespace {

[[noreturn]] void Fail(const std::string& fileName, const char* what, int err) {
  throw EInOutError("Cannot write " + fileName + ": " + what + ": " + std::strerror(err), err);
}

// The file that saving replaces: the name itself, or the target of a
// symbolic link. Fails for anything but a regular file or a missing name.
std::string ResolveTarget(const std::string& fileName, struct stat& old, bool& exists) {
  std::string target = fileName;
  if (lstat(fileName.c_str(), &old) != 0) {
    if (errno != ENOENT) Fail(fileName, "cannot examine the file", errno);
    exists = false;
    return target;
  }
  if (S_ISLNK(old.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(fileName.c_str(), nullptr),
                                                     &std::free);
    if (!real) Fail(fileName, "the symbolic link cannot be resolved", errno);
    target = real.get();
    if (stat(target.c_str(), &old) != 0) Fail(fileName, "cannot examine the link's target", errno);
  }
  if (S_ISDIR(old.st_mode)) Fail(fileName, "is a folder", EISDIR);
  if (!S_ISREG(old.st_mode)) Fail(fileName, "not a regular file", EINVAL);
  exists = true;
  return target;
}

mode_t CurrentUmask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

// ".name.XXXXXX" in the target's folder, with the name shortened so that the
// whole fits the folder's file-name limit.
std::string TemporaryTemplate(const std::string& dir, const std::string& base) {
  constexpr std::size_t kDecoration = 8;  // "." and ".XXXXXX"
  long limit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  const std::size_t keep = std::min(
      base.size(), static_cast<std::size_t>(std::max<long>(limit, kDecoration + 1)) - kDecoration);
  return dir + "." + base.substr(0, keep) + ".XXXXXX";
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, std::string_view contents) {
  struct stat old {};
  bool exists = false;
  const std::string target = ResolveTarget(fileName, old, exists);
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) Fail(fileName, "not a file name", EISDIR);
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

  const std::string tmpl = TemporaryTemplate(dir, base);
  std::vector<char> path(tmpl.begin(), tmpl.end());
  path.push_back('\0');
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) Fail(fileName, "cannot create a temporary file", errno);

  auto abandon = [&](const char* what, int err) {
    close(fd);
    unlink(path.data());
    Fail(fileName, what, err);
  };
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("write failed", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
    // Root keeps the owner of the file it saves over; anyone may keep a group
    // they belong to. Otherwise the file becomes the saver's, as any new one.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  // After the owner: changing it clears the set-user and set-group bits.
  if (fchmod(fd, mode) != 0) abandon("cannot set permissions", errno);
  if (fsync(fd) != 0) abandon("cannot flush", errno);
  if (close(fd) != 0) {
    int err = errno;
    unlink(path.data());
    Fail(fileName, "close failed", err);
  }
  if (rename(path.data(), target.c_str()) != 0) {
    int err = errno;
    unlink(path.data());
    Fail(fileName, "cannot replace the file", err);
  }
  // Make the rename itself durable.
  int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace vcl
