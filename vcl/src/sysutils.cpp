// Unicode text helpers on UTF-8 strings.
//
// Case folding uses ICU's full default folding ("ß" -> "ss", "Ä" -> "ä").
// Text that is not well-formed UTF-8 is folded byte-wise instead: ASCII
// letters are lowered and every other byte is kept as it is, so a stray byte
// never throws and two equal ill-formed strings still compare equal.

#include "vcl/sysutils.h"

#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "bytes.h"

namespace vcl {

namespace {

using detail::AsciiLower;
using detail::IsAscii;

// Length of the well-formed UTF-8 sequence that starts at `i`, or 0 when the
// bytes there do not form one (Unicode's table of well-formed byte sequences:
// no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const std::size_t left = s.size() - i;
  const unsigned char b0 = at(i);
  if (b0 < 0x80) return 1;
  auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return at(i + k) >= lo && at(i + k) <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) return (left >= 2 && cont(1)) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    return (cont(1, lo, hi) && cont(2)) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return (cont(1, lo, hi) && cont(2) && cont(3)) ? 4 : 0;
  }
  return 0;
}

// Advances over one character; an invalid byte counts as a character of its own.
std::size_t NextCharLength(std::string_view s, std::size_t i) {
  const std::size_t n = SequenceLength(s, i);
  return n == 0 ? 1 : n;
}

void AsciiFoldInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = AsciiLower(text[i]);
}

}  // namespace

void FoldCaseInto(std::string_view text, std::string& out) {
  if (IsAscii(text) || !IsValidUtf8(text) ||
      text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 3)) {
    AsciiFoldInto(text, out);
    return;
  }
  // Folding grows a character by at most a factor of three in UTF-8, so one
  // pass normally suffices; ICU reports the exact size if it does not.
  const auto srcLen = static_cast<int32_t>(text.size());
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (out.size() < text.size() + 16) out.resize(text.size() + 16);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, text.data(), srcLen, out.data(),
                                             static_cast<int32_t>(out.size()), nullptr, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(n));
    return;
  }
  AsciiFoldInto(text, out);
}

std::string FoldCase(std::string_view text) {
  std::string out;
  FoldCaseInto(text, out);
  return out;
}

bool SameTextFolded(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += NextCharLength(text, i)) ++count;
  return count;
}

std::string AcceleratorOf(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::string(caption.substr(i + 1, NextCharLength(caption, i + 1)));
  }
  return {};
}

std::string StripAccelerator(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

std::string Utf8Left(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t taken = 0; taken < count && i < text.size(); ++taken)
    i += NextCharLength(text, i);
  return std::string(text.substr(0, i));
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace vcl
