/*
 * Wraps the descriptor of one history file. The constructor resolves a symbolic link once and
 * opens the file, falling back to read-only when writing is refused. Reads use pread from an
 * offset the caller holds, so they never move the descriptor's position. Appends are O_APPEND
 * writes made under the flock that Lock takes. Where compares the name's current device and inode
 * with those recorded at open, so a caller can see that the file was replaced or removed and call
 * Reopen. Replace writes a temporary file beside the path, renames it over the path, and adopts
 * its descriptor.
 */
#include "urllabel/history/historyfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "urllabel/history.h"

namespace urllabel::detail {

namespace {

// Words for Fail messages. Both callers use stat or fstat, which follow links, so a symbolic link
// never reaches here.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// How long a visit waits for a lock another process holds: far longer than
// any compaction takes, short enough that a stuck peer is reported.
constexpr auto kLockWait = std::chrono::seconds(5);

}  // namespace

// Always throws. A nonzero err appends the system's text for that error after a colon; 0 leaves
// the message bare.
void THistoryFile::Fail(const std::string& what, int err) const {
  throw EHistoryError("The history file " + FShownName + " " + what +
                      (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
}

THistoryFile::THistoryFile(const std::string& fileName) : FShownName(PrintableAddress(fileName)) {
  FPath = fileName;
  struct stat st {};
  // Only a link at the name itself is resolved. Every later stat, open and rename acts on the
  // resolved target path, never on the link.
  if (lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // realpath with a null buffer allocates its result, so free releases it.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(fileName.c_str(), nullptr),
                                                     &std::free);
    if (!real) Fail("is a symbolic link that cannot be followed", errno);
    FPath = real.get();
  }
  Open(true);
}

THistoryFile::~THistoryFile() {
  if (FFd >= 0) close(FFd);
}

// "log" gives ".", "/log" gives "/", and "/a/b" gives "/a".
std::string THistoryFile::Folder() const {
  const auto slash = FPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : FPath.substr(0, slash);
}

void THistoryFile::Open(bool create) {
  // What is there is looked at before it is opened: opening a FIFO or a
  // device can wait, or do something to the device.
  struct stat st {};
  if (stat(FPath.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) Fail(std::string("is ") + KindOf(st.st_mode) + ", not a file", 0);
  } else if (errno != ENOENT || !create) {
    Fail("cannot be opened", errno);
  }
  // O_NONBLOCK keeps open from waiting if a FIFO took the name after the stat. The mode 0600
  // applies only when O_CREAT makes the file.
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = open(FPath.c_str(), O_RDWR | O_APPEND | common | (create ? O_CREAT : 0), 0600);
  bool writable = true;
  // Refused write access falls back to a read-only descriptor, and Writable then reports false.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = open(FPath.c_str(), O_RDONLY | common);
    writable = false;
  }
  if (fd < 0) Fail("cannot be opened", errno);
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    Fail("cannot be examined", err);
  }
  // Rechecking through the descriptor covers the gap between the stat and the open.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    Fail(std::string("is ") + KindOf(st.st_mode) + ", not a file", 0);
  }
  // A file opened in place of a locked one is locked in turn.
  const bool locked = FLocked;
  // The old descriptor is closed only after the new one has passed every check, so a failing Open
  // leaves the object on its old file.
  if (FFd >= 0) {
    Unlock();
    close(FFd);
  }
  FFd = fd;
  FWritable = writable;
  FDev = st.st_dev;
  FIno = st.st_ino;
  // A newly opened file is read from its start.
  FOffset = 0;
  if (locked) Lock();
}

THistoryFile::TWhere THistoryFile::Where() const {
  struct stat st {};
  if (stat(FPath.c_str(), &st) != 0) {
    // ENOTDIR also counts as removed: a folder on the path was replaced by something else.
    if (errno == ENOENT || errno == ENOTDIR) return fwRemoved;
    Fail("cannot be examined", errno);
  }
  return st.st_dev == FDev && st.st_ino == FIno ? fwSame : fwReplaced;
}

void THistoryFile::Reopen(bool create) {
  Open(create);
}

std::uint64_t THistoryFile::Size() const {
  struct stat st {};
  if (fstat(FFd, &st) != 0) Fail("cannot be examined", errno);
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t THistoryFile::ReadLines(std::uint64_t from,
                                      const std::function<void(std::string_view, bool)>& line,
                                      std::uint64_t& rest) const {
  // Lines are scanned in 256 KiB blocks. A partial line at the end of a block waits in carry.
  constexpr std::size_t kBlock = std::size_t{256} << 10;
  std::vector<char> block(kBlock);
  std::string carry;      // the start of a line that goes on in the next block
  bool skipping = false;  // inside a line longer than MaxLine
  std::uint64_t pos = from;
  std::uint64_t end = from;  // after the last whole line
  auto deliver = [&](std::string_view text) {
    // Only a CR directly before the LF is dropped. A CR elsewhere in a line stays.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(text, false);
  };
  for (;;) {
    const ssize_t n = pread(FFd, block.data(), block.size(), static_cast<off_t>(pos));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("could not be read", errno);
    }
    if (n == 0) break;
    const char* p = block.data();
    const char* stop = p + n;
    while (p < stop) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p)));
      if (nl == nullptr) {
        if (!skipping) {
          carry.append(p, stop);
          // With 256 KiB blocks, carry passes MaxLine (4 MiB) after 17 blocks without an LF. The
          // bytes are then dropped and skipped until the next LF, where the line is reported once
          // as too long.
          if (carry.size() > MaxLine) {
            skipping = true;
            std::string().swap(carry);
          }
        }
        break;
      }
      if (skipping) {
        skipping = false;
        line({}, true);
      } else if (carry.empty()) {
        deliver({p, static_cast<std::size_t>(nl - p)});
      } else {
        carry.append(p, nl);
        // A line that crosses a block boundary can exceed MaxLine only when its last piece
        // arrives.
        if (carry.size() > MaxLine)
          line({}, true);
        else
          deliver(carry);
        carry.clear();
      }
      // end is measured from the block's file offset, pos. With "a\nbc" read from 0, end becomes
      // 2.
      end = pos + static_cast<std::uint64_t>(nl + 1 - block.data());
      p = nl + 1;
    }
    pos += static_cast<std::uint64_t>(n);
  }
  // rest counts the unterminated tail, including a skipped or carried partial line. For "a\nbc", 4
  // - 2 = 2.
  rest = pos - end;
  return end;
}

std::string THistoryFile::ReadAt(std::uint64_t from, std::size_t count) const {
  std::string out(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(FFd, out.data() + done, count - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("could not be read", errno);
    // End of file before count bytes: the string comes back shorter.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return out;
}

void THistoryFile::Lock() {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  // The wait doubles from 50 µs up to a 10 ms cap (50, 100, … 6400, then 10000). A peer still
  // holding the lock after 5 s is reported.
  auto pause = std::chrono::microseconds(50);
  while (flock(FFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // EWOULDBLOCK means another holder has the lock. Any other error fails at once.
    if (errno != EWOULDBLOCK) Fail("cannot be locked", errno);
    if (std::chrono::steady_clock::now() > deadline)
      Fail("stayed locked by another program for 5 seconds", 0);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  FLocked = true;
}

void THistoryFile::Unlock() noexcept {
  // A repeat call does nothing. The flag is cleared before the unlock, so the call cannot throw.
  if (!FLocked) return;
  FLocked = false;
  flock(FFd, LOCK_UN);
}

void THistoryFile::Append(std::string_view text) {
  // The size before the write is recorded so that a partly written text can be cut back to it.
  const std::uint64_t before = Size();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(FFd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // No line may stay cut short: the next one would join it.
      if (done > 0) {
        const int cut = ftruncate(FFd, static_cast<off_t>(before));
        // The error reported is the write's, so the ftruncate result is discarded.
        static_cast<void>(cut);
      }
      Fail("could not be written", err);
    }
    done += static_cast<std::size_t>(n);
  }
}

void THistoryFile::Truncate(std::uint64_t size) {
  if (ftruncate(FFd, static_cast<off_t>(size)) != 0) Fail("could not be cut", errno);
}

void THistoryFile::Replace(std::string_view contents) {
  struct stat st {};
  if (fstat(FFd, &st) != 0) Fail("cannot be examined", errno);
  const std::string folder = Folder();
  std::string base = FPath.substr(FPath.rfind('/') == std::string::npos ? 0 : FPath.rfind('/') + 1);
  // ".name.XXXXXX" must fit the folder's limit on names.
  long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  // The 8 covers the leading dot plus ".XXXXXX". With a limit of 255 and a 250-byte base, the base
  // is cut to 247 and the name is 1 + 247 + 7 = 255 bytes.
  if (base.size() + 8 > static_cast<std::size_t>(limit))
    base.resize(static_cast<std::size_t>(std::max<long>(limit - 8, 1)));
  std::string tmpl = folder + "/." + base + ".XXXXXX";
  const int fd = mkostemp(tmpl.data(), O_APPEND | O_CLOEXEC);
  if (fd < 0) Fail("could not be rewritten (no temporary file)", errno);
  // Every later failure removes the temporary file before throwing, so no stray sibling remains.
  auto abandon = [&](const char* what, int err) {
    close(fd);
    unlink(tmpl.c_str());
    Fail(what, err);
  };
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandon("could not be rewritten", errno);
    done += static_cast<std::size_t>(n);
  }
  // The temporary file is created owner-only; this copies the old file's permission bits onto it.
  if (fchmod(fd, st.st_mode & 07777) != 0) abandon("could not be rewritten", errno);
  if (fsync(fd) != 0) abandon("could not be rewritten (flush)", errno);
  // rename swaps the name in one step, so readers see either the old file or the new one.
  if (rename(tmpl.c_str(), FPath.c_str()) != 0) abandon("could not be replaced", errno);
  // The rename itself must reach the disk too.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  struct stat now {};
  fstat(fd, &now);
  // The lock belonged to the old descriptor. The new one starts unlocked, with FLocked false.
  Unlock();
  close(FFd);
  FFd = fd;
  FDev = now.st_dev;
  FIno = now.st_ino;
  // The whole new contents count as already read.
  FOffset = contents.size();
}

}  // namespace urllabel::detail
