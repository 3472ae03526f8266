#pragma once
// The file under a history: opened without waiting on what is not a regular
// file, read in blocks a whole line at a time, appended to a whole line per
// write under an advisory lock, and replaced atomically.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace urllabel::detail {

class THistoryFile {
 public:
  // The most a history file may hold.
  static constexpr std::uint64_t MaxBytes = std::uint64_t{256} << 20;
  // The longest line read as one; a longer one is reported as too long.
  static constexpr std::size_t MaxLine = std::size_t{4} << 20;

  // Opens `fileName` for reading and appending, creating it (owner only) when
  // missing; read-only when it may be read but not written. Symbolic links
  // are followed once, here. Raises EHistoryError for a folder, a device, a
  // FIFO or a socket (without opening it) and when the file cannot be opened.
  explicit THistoryFile(const std::string& fileName);
  ~THistoryFile();
  THistoryFile(const THistoryFile&) = delete;
  THistoryFile& operator=(const THistoryFile&) = delete;

  // The name as the caller gave it, fit for messages.
  const std::string& Name() const { return FShownName; }
  const std::string& Path() const { return FPath; }
  std::string Folder() const;
  bool Writable() const { return FWritable; }

  // Where the file that is open stands against its name.
  enum TWhere : std::uint8_t { fwSame, fwReplaced, fwRemoved };
  TWhere Where() const;
  // Opens what the name holds now; when `create`, makes it if missing.
  void Reopen(bool create);
  std::uint64_t Size() const;

  // What has been read: the offset after the last whole line taken.
  std::uint64_t Offset() const { return FOffset; }
  void setOffset(std::uint64_t offset) { FOffset = offset; }

  // Hands every whole line from `from` to the end to `line`, its line end
  // (LF or CR LF) removed, `tooLong` set (and the text empty) for a line
  // longer than MaxLine. Returns the offset after the last whole line;
  // `rest` gets the bytes after it (a line without its end). A failure to
  // read raises EHistoryError, whatever was handed over already.
  std::uint64_t ReadLines(std::uint64_t from,
                          const std::function<void(std::string_view text, bool tooLong)>& line,
                          std::uint64_t& rest) const;
  // The `count` bytes at `from`.
  std::string ReadAt(std::uint64_t from, std::size_t count) const;

  // An exclusive advisory lock on the open file, waited for at most a few
  // seconds; then EHistoryError.
  void Lock();
  void Unlock() noexcept;
  // Appends `text` with one write, or none of it: a write that fails part way
  // is cut off again. Needs the lock.
  void Append(std::string_view text);
  // Cuts the file to `size` bytes. Needs the lock.
  void Truncate(std::uint64_t size);
  // Puts `contents` in the file's place atomically (a temporary file beside
  // it, flushed, renamed over it), keeping its permission bits; the object
  // then holds the new file. Needs the lock; the old file's lock goes with it.
  void Replace(std::string_view contents);

  [[noreturn]] void Fail(const std::string& what, int err) const;

 private:
  void Open(bool create);
  std::string FShownName;
  std::string FPath;
  int FFd = -1;
  bool FWritable = true;
  bool FLocked = false;
  dev_t FDev = 0;
  ino_t FIno = 0;
  std::uint64_t FOffset = 0;
};

// Unlocks on leaving the scope.
class THistoryLock {
 public:
  explicit THistoryLock(THistoryFile& file) : FFile(file) { FFile.Lock(); }
  ~THistoryLock() { FFile.Unlock(); }
  THistoryLock(const THistoryLock&) = delete;
  THistoryLock& operator=(const THistoryLock&) = delete;

 private:
  THistoryFile& FFile;
};

}  // namespace urllabel::detail
