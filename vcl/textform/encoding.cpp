/*
 * Checks, converts and repairs UTF-8 text for the form parser. Utf8SequenceLength is the one
 * strict decoder: IsUtf8, SanitizeUtf8 and AppendUtf16 all measure each non-ASCII sequence with
 * it, so all three agree on what counts as valid. AppendUtf8 is the one encoder, used by the code
 * page, UTF-16 and replacement-character paths alike.
 */
#include "encoding.h"

namespace vcl::textform {

// The lead byte picks the length and the smallest code point that length may hold. For example,
// "\xC3\xA9" gives cp 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so the result
// is 2. The overlong "\xC0\x80" gives cp 0 and the result is 0. A lone continuation byte or a byte
// from 0xF8 up matches no lead pattern and also gives 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return 1;
  std::size_t len;
  char32_t min;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (text.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// ASCII bytes skip the decoder; any sequence rejected by Utf8SequenceLength fails the whole text.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(text.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The range of cp picks the byte count. For example, 0xE9 is below 0x800, so it becomes 0xC0 |
// 0x03 and 0x80 | 0x29, the two bytes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Bytes from 0xA0 up, and the table's zero entries, become the code point equal to the byte, so
// 0xE9 turns into C3 A9. The reserve is only a first guess, since every high byte grows to two or
// three bytes.
std::string Cp1252ToUtf8(std::string_view text) {
  // 0x80..0x9F; zero marks the undefined bytes.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xA0) {
      const char16_t m = kHigh[b - 0x80];
      AppendUtf8(out, m != 0 ? m : b);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

// An invalid sequence gives one U+FFFD for its first byte, and scanning resumes at the next byte.
// The mask 0xFF >> (n + 1) keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07
// for four. U+1F600 has 0xF600 left after subtracting 0x10000, which splits into 0xD83D and
// 0xDE00.
void AppendUtf16(std::u16string& out, std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    std::size_t n = b0 < 0x80 ? 1 : Utf8SequenceLength(utf8.substr(i));
    char32_t cp;
    if (n == 0) {
      n = 1;
      cp = 0xFFFD;
    } else if (n == 1) {
      cp = b0;
    } else {
      cp = b0 & (0xFF >> (n + 1));
      for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
}

// A pair is only joined when a low surrogate directly follows the high one, so the output never
// holds an encoded surrogate.
std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// Each bad byte costs three output bytes, so the result can be longer than the input. ASCII passes
// through because Utf8SequenceLength returns 1 for it.
std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = Utf8SequenceLength(text.substr(i));
    if (n == 0) {
      AppendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace vcl::textform
