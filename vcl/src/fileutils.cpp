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

[[noreturn]] void Fail(const std::string& fileName, const std::string& what, int err) {
  throw EInOutError("Cannot write " + fileName + ": " + what + ": " + std::strerror(err), err,
                    what);
}

// A refusal of our own: the words are the whole reason.
[[noreturn]] void Refuse(const std::string& fileName, const std::string& why, int err) {
  throw EInOutError("Cannot write " + fileName + ": " + why, err, why);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

// Symbolic links followed on the way to a file, at most (as the kernel does).
constexpr int kMaxLinks = 40;

// The rule the kernel applies to opens through a link (protected symlinks):
// in a sticky folder that everyone may write to, a link is followed only
// when it belongs to the one who follows it or to the folder's owner.
// Anyone may plant a link there under a name that someone else will save to.
void CheckMayFollow(const std::string& fileName, const std::string& folder,
                    const struct stat& link) {
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0) Fail(fileName, "cannot examine the folder " + folder, errno);
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  if (!shared || link.st_uid == geteuid() || link.st_uid == dir.st_uid) return;
  Refuse(fileName,
         "not following a symbolic link of another user (uid " + std::to_string(link.st_uid) +
             ") in the shared sticky folder " + folder,
         EACCES);
}

// The absolute path the name leads to, following symbolic links one by one
// as the kernel would, under its rule for links in shared sticky folders.
// `exists` is false for a name (not a link) that does not exist yet.
std::string ResolvePath(const std::string& fileName, bool& exists) {
  std::vector<std::string> pending;  // components still to walk, last first
  auto push = [&](const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) parts.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  std::string resolved;
  if (fileName.empty() || fileName[0] != '/') {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd) Fail(fileName, "cannot find the current folder", errno);
    resolved = cwd.get();
    if (resolved == "/") resolved.clear();
  }
  push(fileName);
  int links = 0;
  exists = true;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
      continue;
    }
    const std::string folder = resolved.empty() ? "/" : resolved;
    const std::string next = resolved + "/" + part;
    struct stat st {};
    if (lstat(next.c_str(), &st) != 0) {
      // Only the name itself may be new; a link's target must exist.
      if (errno == ENOENT && pending.empty() && links == 0) {
        exists = false;
        return next;
      }
      Fail(fileName, links > 0 ? "the symbolic link cannot be resolved" : "cannot examine the file",
           errno);
    }
    if (!S_ISLNK(st.st_mode)) {
      resolved = next;
      continue;
    }
    if (++links > kMaxLinks) Fail(fileName, "the symbolic link cannot be resolved", ELOOP);
    CheckMayFollow(fileName, folder, st);
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = readlink(next.c_str(), target.data(), target.size());
    if (n < 0) Fail(fileName, "the symbolic link cannot be resolved", errno);
    target.resize(static_cast<std::size_t>(n));
    if (!target.empty() && target[0] == '/') resolved.clear();
    push(target);
  }
  return resolved.empty() ? "/" : resolved;
}

// The file that saving replaces: the name itself, or the target of a
// symbolic link. Fails for anything but a regular file or a missing name.
std::string ResolveTarget(const std::string& fileName, struct stat& old, bool& exists) {
  const std::string target = ResolvePath(fileName, exists);
  if (!exists) return target;
  if (stat(target.c_str(), &old) != 0) Fail(fileName, "cannot examine the file", errno);
  if (S_ISDIR(old.st_mode)) Refuse(fileName, "is a folder", EISDIR);
  if (!S_ISREG(old.st_mode))
    Refuse(fileName, std::string("not a regular file (") + KindOf(old.st_mode) + ")", EINVAL);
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
