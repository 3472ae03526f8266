/*
 * Converts between addresses and history-file lines. EscapeAddressInto writes a backslash as two,
 * and writes every C0 control, DEL, C1 control and non-UTF-8 byte as \xHH. DecodeLine reverses
 * this and refuses any line holding raw what the escaper escapes. IsPlainLine marks lines that
 * need no decoding. CheckPlainTextLine judges lines of a headerless list, which are taken
 * unescaped.
 */
#include "urllabel/history/historyformat.h"

#include <cstdint>

#include "urllabel/history.h"
#include "vcl/sysutils.h"

namespace urllabel::detail {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void Hex(unsigned char c, std::string& out) {
  out += "\\x";
  // Upper-case digits: byte 0x1B becomes \x1B.
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Accepts both cases, although only upper case is written.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of the well-formed UTF-8 character at `i`, or 0.
std::size_t Utf8At(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  std::uint32_t min = 0;
  // C0 and C1 are excluded because they could only start overlong two-byte forms; F4 is the
  // highest lead byte that can stay within U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // Keeps the lead byte's payload bits: n = 2 keeps 0x1F, 3 keeps 0x0F, 4 keeps 0x07.
  std::uint32_t cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates. For example, E0 80 80 decodes to
  // 0, which is below 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The C1 controls U+0080 to U+009F, in UTF-8.
bool IsC1(std::string_view s, std::size_t i, std::size_t n) {
  // Bytes C2 80 through C2 9F.
  return n == 2 && static_cast<unsigned char>(s[i]) == 0xC2 &&
         static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

}  // namespace

void EscapeAddressInto(std::string_view address, std::string& out) {
  for (std::size_t i = 0; i < address.size();) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c < 0x80) {
      if (IsControl(c))
        Hex(c, out);
      else
        out += static_cast<char>(c);
      ++i;
    } else {
      const std::size_t n = Utf8At(address, i);
      // A bad lead byte is escaped alone, advancing one byte so that the following bytes are
      // judged afresh. A C1 control has both bytes escaped, so C2 85 becomes \xC2\x85.
      if (n == 0 || IsC1(address, i, n)) {
        for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k)
          Hex(static_cast<unsigned char>(address[i + k]), out);
        i += n == 0 ? 1 : n;
      } else {
        out.append(address.substr(i, n));
        i += n;
      }
    }
  }
}

bool IsPlainLine(std::string_view line) {
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '\\') return false;
  }
  return true;
}

const char* DecodeLine(std::string_view line, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\\') {
      if (i + 1 < line.size() && line[i + 1] == '\\') {
        out += '\\';
        i += 2;
        continue;
      }
      // An escape cut short at the line end, such as "\x4", falls through to the error.
      if (i + 3 < line.size() && line[i + 1] == 'x' && HexValue(line[i + 2]) >= 0 &&
          HexValue(line[i + 3]) >= 0) {
        out += static_cast<char>(HexValue(line[i + 2]) * 16 + HexValue(line[i + 3]));
        i += 4;
        continue;
      }
      return "a backslash that starts no escape (\\\\ or \\xHH)";
    }
    if (c < 0x80) {
      if (IsControl(c)) return "a control character";
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t n = Utf8At(line, i);
    if (n == 0) return "bytes that are not UTF-8 text";
    if (IsC1(line, i, n)) return "a control character";
    out.append(line.substr(i, n));
    i += n;
  }
  return nullptr;
}

const char* CheckPlainTextLine(std::string_view line) {
  // Headerless lines are checked only for NUL and UTF-8 validity; other control characters pass.
  for (const char c : line)
    if (c == '\0') return "a NUL byte";
  if (!vcl::IsValidUtf8(line)) return "bytes that are not UTF-8 text";
  return nullptr;
}

}  // namespace urllabel::detail

namespace urllabel {

std::string PrintableAddress(std::string_view Address) {
  std::string out;
  // The escaped form is never shorter than the address, so its length is a lower bound for the
  // reservation.
  out.reserve(Address.size());
  detail::EscapeAddressInto(Address, out);
  return out;
}

}  // namespace urllabel
