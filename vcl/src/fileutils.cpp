#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vcl/sysutils.h"

namespace vcl {

namespace {

[[noreturn]] void Fail(const std::string& fileName, const char* what, int err) {
  throw Exception("Cannot write " + fileName + ": " + what + ": " + std::strerror(err));
}

std::string ResolveTarget(const std::string& fileName) {
  struct stat st{};
  if (lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (realpath(fileName.c_str(), buf) != nullptr) return buf;
  }
  return fileName;
}

mode_t CurrentUmask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, std::string_view contents) {
  const std::string target = ResolveTarget(fileName);
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) Fail(fileName, "not a file name", EISDIR);

  struct stat old{};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) Fail(fileName, "is a folder", EISDIR);
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

  std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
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
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

}  // namespace vcl
