// Reading a form file whole, within the size limit: every reader of form
// files (the component reader, formcheck) goes through here, so none reads
// more than the limit or waits on a device.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "vcl/limits.h"
#include "vcl/textform.h"

namespace vcl {

namespace {

[[noreturn]] void TooLarge(const std::string& path) {
  throw Exception("Form file " + path + " is larger than the limit of " +
                  std::to_string(MaxFormFileSize) + " bytes for a form file");
}

[[noreturn]] void CannotRead(const std::string& path, const std::string& why) {
  throw Exception("Cannot read form file " + path + ": " + why);
}

// What a name that is no file to read is, in words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

std::string ReadFormText(const std::string& path) {
  // Not blocking: a FIFO without a writer must not hang the open.
  const TFd fd(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) throw Exception("Cannot open form file " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) CannotRead(path, std::strerror(errno));
  // A device never ends or answers with something that is no form; a pipe
  // (a FIFO, or a shell's process substitution) is read like a file.
  if (S_ISFIFO(st.st_mode)) {
    const int flags = fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
      CannotRead(path, std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    CannotRead(path, std::string("not a regular file (") + KindOf(st.st_mode) + ")");
  } else if (static_cast<std::uint64_t>(st.st_size) > MaxFormFileSize) {
    TooLarge(path);
  }
  // One byte past the limit tells a file that grew, or a pipe, too large.
  std::string text(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 64 * 1024,
                   '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      if (done > MaxFormFileSize) TooLarge(path);
      text.resize(std::min<std::size_t>(MaxFormFileSize + 1, done * 2));
    }
    const ssize_t n = read(fd.Get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CannotRead(path, std::strerror(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  text.shrink_to_fit();
  return text;
}

}  // namespace vcl
