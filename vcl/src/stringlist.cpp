// TStringList: an unsorted list of UTF-8 strings with a case-blind lookup and
// line-oriented file input and output.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "bytes.h"
#include "vcl/classes.h"

namespace vcl {

namespace {

using detail::AsciiLower;
using detail::IsAscii;

// Formats the operation, the quoted file name and the strerror text of err into one Exception.
[[noreturn]] void RaiseFileError(const char* what, const std::string& fileName, int err) {
  throw Exception(std::string(what) + " \"" + fileName + "\": " + std::strerror(err));
}

// Closes a descriptor on the error paths; the success path closes by hand to
// see close's own error.
struct TFdGuard {
  // -1 means nothing to close; SaveToFile sets it to -1 after its own close.
  int Fd;
  ~TFdGuard() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

// Accepts 0..Count-1; an empty list rejects every index.
void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::Changed() {
  // FVersion goes up on every mutation that reaches here, before the OnChange callback runs.
  ++FVersion;
  if (OnChange) OnChange();
}

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TStringList::setStrings(int index, std::string value) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = std::move(value);
  Changed();
}

// Returns the new entry's index, which is always the last one.
int TStringList::Add(std::string value) {
  FItems.push_back(std::move(value));
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int index, std::string value) {
  // Unlike CheckIndex, this allows index == Count, which appends.
  if (index < 0 || index > Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  FItems.insert(FItems.begin() + index, std::move(value));
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no change.
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

// Returns the first index whose case-folded text equals the folded value, or -1. For example, a
// lookup of "STRASSE" folds to "strasse" and matches an entry "Straße" by way of the Unicode
// folding path.
int TStringList::IndexOf(std::string_view value) const {
  std::string needle;
  FoldCaseInto(value, needle);
  const bool needleAscii = IsAscii(needle);
  std::string folded;  // reused for entries that need the full folding

  for (std::size_t i = 0; i < FItems.size(); ++i) {
    const std::string& s = FItems[i];
    // ASCII entries fold to their lower case and are compared in place; any
    // other entry goes through the Unicode folding.
    bool equal = needleAscii && s.size() == needle.size();
    // A non-ASCII needle leaves equal false from the start, so ASCII entries are skipped and only
    // non-ASCII entries are compared.
    bool ascii = true;
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (static_cast<unsigned char>(s[k]) >= 0x80) {
        ascii = false;
        break;
      }
      if (equal && AsciiLower(s[k]) != needle[k]) equal = false;
    }
    if (ascii) {
      if (equal) return static_cast<int>(i);
      continue;
    }
    FoldCaseInto(s, folded);
    if (folded == needle) return static_cast<int>(i);
  }
  return -1;
}

// Each entry, including the last, is followed by CRLF; an empty list gives an empty string.
std::string TStringList::Text() const {
  std::size_t total = 0;
  for (const std::string& s : FItems) total += s.size() + 2;
  std::string text;
  text.reserve(total);
  for (const std::string& s : FItems) {
    text += s;
    text += "\r\n";
  }
  return text;
}

void TStringList::SaveToFile(const std::string& fileName) const {
  const std::string text = Text();
  // O_TRUNC replaces an existing file; 0666 is further limited by the process umask.
  TFdGuard fd{::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (fd.Fd < 0) RaiseFileError("Cannot create file", fileName, errno);
  std::size_t done = 0;
  // Loops because write may accept fewer bytes than asked, and retries calls interrupted by a
  // signal.
  while (done < text.size()) {
    const ssize_t n = ::write(fd.Fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError("Cannot write file", fileName, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  const int rc = ::close(fd.Fd);
  // Set before the error check so the guard does not close the descriptor a second time.
  fd.Fd = -1;
  if (rc != 0) RaiseFileError("Cannot write file", fileName, errno);
}

void TStringList::LoadFromFile(const std::string& fileName) {
  TFdGuard fd{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
  if (fd.Fd < 0) RaiseFileError("Cannot open file", fileName, errno);
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError("Cannot read file", fileName, errno);
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }

  // An LF ends a line and a CR directly before it is dropped; a CR not followed by LF stays in the
  // text. A trailing LF adds no empty line, so "a\r\nb\r\n" loads as two lines, matching what
  // SaveToFile writes, and an empty file gives an empty list.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    const bool lastLine = end == std::string::npos;
    if (lastLine) end = data.size();
    std::size_t stop = end;
    if (!lastLine && stop > start && data[stop - 1] == '\r') --stop;
    lines.emplace_back(data, start, stop - start);
    start = end + 1;
  }
  // The list is replaced only after the whole file was read, so a read error leaves it unchanged.
  FItems = std::move(lines);
  Changed();
}

void TStringList::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TStringList*>(source)) {
    // Self-assignment is a no-op and fires no change.
    if (other == this) return;
    FItems = other->FItems;
    Changed();
    return;
  }
  // Any source that is not a TStringList goes to the base class.
  TPersistent::Assign(source);
}

}  // namespace vcl
