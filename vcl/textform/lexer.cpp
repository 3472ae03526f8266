/*
 * Splits UTF-8 form text into tokens one at a time. Next skips blanks, stamps the token with the
 * current line and column, then hands off by the first byte to one Lex routine. Every step moves
 * through Advance, so the position in each error thrown as EFormError stays current. Strings come
 * out as UTF-16 units. Integers are checked against the 64-bit range before they are stored.
 */
#include "lexer.h"

#include <charconv>
#include <limits>

#include "ascii.h"
#include "encoding.h"
#include "vcl/textform.h"

namespace vcl::textform {

namespace {

// Every byte from 0x80 up counts, so all bytes of a non-ASCII character stay inside one
// identifier.
bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsIdentChar(unsigned char c) {
  return IsIdentStart(c) || IsDigit(c);
}
// Peek returns 0 past the end, which is no hex digit, so the digit loops also stop at the end of
// the text.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TToken::IsWord(std::string_view word) const {
  return Kind == TTokenKind::Identifier && detail::SameAsciiText(Text, word);
}

std::string TToken::Describe() const {
  switch (Kind) {
    case TTokenKind::EndOfFile:
      return "end of file";
    case TTokenKind::Identifier:
    case TTokenKind::Symbol:
      return "'" + Text + "'";
    case TTokenKind::String:
      return "string constant";
    case TTokenKind::Integer:
    case TTokenKind::Float:
      return "number";
    case TTokenKind::Binary:
      return "binary data";
  }
  return "token";
}

void TLexer::Fail(int line, int column, const std::string& what) const {
  throw EFormError(line, column, what);
}

// Columns count characters rather than bytes: continuation bytes (10xxxxxx) leave the column
// alone, so "é" moves it by one.
void TLexer::Advance() {
  const unsigned char c = Peek();
  ++FPos;
  if (c == '\n') {
    ++FLine;
    FColumn = 1;
  } else if (c == '\r') {
    // CR LF counts once, at its LF; a CR alone ends a line too.
    if (Peek() != '\n') {
      ++FLine;
      FColumn = 1;
    }
  } else if ((c & 0xC0) != 0x80) {
    ++FColumn;
  }
}

// Every byte from 1 to 32 is a blank, tabs and other control characters included. A NUL byte is
// not, so Next rejects it as the unexpected character #0.
void TLexer::SkipBlanks() {
  while (!AtEnd() && Peek() >= 1 && Peek() <= ' ') Advance();
}

// A tab is described as "#9". A non-ASCII character is shown whole, or as its single byte if the
// byte starts no valid sequence.
std::string TLexer::DescribeCharHere() const {
  const unsigned char c = Peek();
  if (c > ' ' && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  if (c >= 0x80) {
    const std::size_t n = Utf8SequenceLength(FText.substr(FPos));
    return "'" + std::string(FText.substr(FPos, n == 0 ? 1 : n)) + "'";
  }
  return "#" + std::to_string(c);
}

// At the end of the text the default EndOfFile token comes back, placed just after the last blank.
// A '-' starts a number only before a digit or '$'; otherwise it is an unexpected character.
TToken TLexer::Next() {
  SkipBlanks();
  TToken t;
  t.Line = FLine;
  t.Column = FColumn;
  if (AtEnd()) return t;
  const unsigned char c = Peek();
  if (IsIdentStart(c)) {
    LexIdentifier(t);
  } else if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
    LexNumber(t);
  } else if (c == '\'' || c == '#') {
    LexString(t);
  } else if (c == '{') {
    LexBinary(t);
  } else if (c == '=' || c == ':' || c == '[' || c == ']' || c == '(' || c == ')' || c == '<' ||
             c == '>' || c == ',' || c == '+') {
    t.Kind = TTokenKind::Symbol;
    t.Text = std::string(1, static_cast<char>(c));
    Advance();
  } else {
    FailHere("unexpected character " + DescribeCharHere());
  }
  return t;
}

// A dot joins parts only when an identifier character starts the next part, so "Font.Style" is one
// token. In "a.1" the dot is left behind and then rejected by Next.
void TLexer::LexIdentifier(TToken& t) {
  t.Kind = TTokenKind::Identifier;
  const std::size_t start = FPos;
  for (;;) {
    while (!AtEnd() && IsIdentChar(Peek())) Advance();
    if (Peek() == '.' && IsIdentStart(Peek(1))) {
      Advance();
      continue;
    }
    break;
  }
  t.Text = std::string(FText.substr(start, FPos - start));
}

// In the hex form, the negative case negates in unsigned arithmetic, so "-$1" and
// "$FFFFFFFFFFFFFFFF" both give -1.
void TLexer::LexNumber(TToken& t) {
  const std::size_t start = FPos;
  const bool negative = Peek() == '-';
  if (negative) Advance();
  if (Peek() == '$') {
    Advance();
    std::uint64_t value = 0;
    int digits = 0;
    while (HexValue(Peek()) >= 0) {
      if (++digits > 16) Fail(t.Line, t.Column, "integer out of range");
      value = (value << 4) | static_cast<std::uint64_t>(HexValue(Peek()));
      Advance();
    }
    if (digits == 0) Fail(t.Line, t.Column, "hexadecimal digits expected after '$'");
    // "$1G" fails here instead of splitting into a number and an identifier.
    if (IsIdentChar(Peek())) FailHere("bad character " + DescribeCharHere() + " in number");
    t.Kind = TTokenKind::Integer;
    // Sixteen hex digits spell the bits of a 64-bit value, sign included.
    t.Integer = static_cast<std::int64_t>(negative ? 0 - value : value);
    return;
  }
  while (IsDigit(Peek())) Advance();
  bool isFloat = false;
  // "1." without a digit after it stays an integer, and the dot is left for Next to reject.
  if (Peek() == '.' && IsDigit(Peek(1))) {
    isFloat = true;
    Advance();
    while (IsDigit(Peek())) Advance();
  }
  if (Peek() == 'e' || Peek() == 'E') {
    isFloat = true;
    Advance();
    if (Peek() == '+' || Peek() == '-') Advance();
    if (!IsDigit(Peek())) FailHere("digits expected in exponent");
    while (IsDigit(Peek())) Advance();
  }
  // The slice is taken before any suffix, so from_chars never sees the suffix. The slice keeps a
  // leading '-', which from_chars accepts.
  const std::string_view digits = FText.substr(start, FPos - start);
  const unsigned char s = Peek();
  // A suffix makes even "12c" a float. OR-ing with 0x20 stores it in lower case, turning 'S' into
  // 's'.
  if ((s == 's' || s == 'S' || s == 'c' || s == 'C' || s == 'd' || s == 'D') &&
      !IsIdentChar(Peek(1))) {
    isFloat = true;
    t.FloatSuffix = static_cast<char>(s | 0x20);
    Advance();
  }
  if (IsIdentChar(Peek())) FailHere("bad character " + DescribeCharHere() + " in number");
  if (isFloat) {
    t.Kind = TTokenKind::Float;
    // A value that does not fit in a double, such as "1e999", fails here.
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), t.Float);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
      Fail(t.Line, t.Column, "number out of range");
    return;
  }
  t.Kind = TTokenKind::Integer;
  std::uint64_t value = 0;
  // The test runs before the multiply, so value * 10 + digit can never wrap. The digits skip the
  // '-', which is handled after the loop.
  for (char d : digits.substr(negative ? 1 : 0)) {
    const auto digit = static_cast<std::uint64_t>(d - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      Fail(t.Line, t.Column, "integer out of range");
    value = value * 10 + digit;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A negative magnitude may reach 2^63, so "-9223372036854775808" gives the smallest int64
  // through 0 - value.
  if (value > kMax + (negative ? 1 : 0)) Fail(t.Line, t.Column, "integer out of range");
  t.Integer = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

// Quoted pieces and '#' codes with nothing between them form one string. For example,
// 'ab''c'#13#10 gives ab'c followed by CR and LF. Quoted text goes in through AppendUtf16; each
// code is one UTF-16 unit.
void TLexer::LexString(TToken& t) {
  t.Kind = TTokenKind::String;
  for (;;) {
    if (Peek() == '\'') {
      const int line = FLine;
      const int column = FColumn;
      Advance();
      std::size_t pieceStart = FPos;
      for (;;) {
        // A string cannot span lines. The error points at the opening quote of the piece.
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail(line, column, "unterminated string");
        if (Peek() == '\'') {
          AppendUtf16(t.Units, FText.substr(pieceStart, FPos - pieceStart));
          Advance();
          if (Peek() != '\'') break;
          pieceStart = FPos;  // a doubled quote keeps the second one
        }
        Advance();
      }
    } else if (Peek() == '#') {
      const int line = FLine;
      const int column = FColumn;
      Advance();
      std::uint32_t code = 0;
      bool any = false;
      if (Peek() == '$') {
        Advance();
        while (HexValue(Peek()) >= 0) {
          code = code * 16 + static_cast<std::uint32_t>(HexValue(Peek()));
          // The check runs after every digit, so the uint32 can never overflow. Leading zeros, as
          // in #00065, are accepted.
          if (code > 0xFFFF) Fail(line, column, "character code out of range");
          any = true;
          Advance();
        }
      } else {
        while (IsDigit(Peek())) {
          code = code * 10 + static_cast<std::uint32_t>(Peek() - '0');
          if (code > 0xFFFF) Fail(line, column, "character code out of range");
          any = true;
          Advance();
        }
      }
      if (!any) Fail(line, column, "character code expected after '#'");
      t.Units += static_cast<char16_t>(code);
    } else {
      break;
    }
  }
}

// Blanks may appear anywhere between the braces, even inside a byte: "{0 A}" gives 0x0A. high
// holds the pending first digit of a byte, or -1 when there is none.
void TLexer::LexBinary(TToken& t) {
  t.Kind = TTokenKind::Binary;
  Advance();
  int high = -1;
  for (;;) {
    SkipBlanks();
    if (AtEnd()) FailHere("'}' expected but end of file found");
    const unsigned char c = Peek();
    if (c == '}') {
      if (high >= 0) FailHere("odd number of hex digits in binary data");
      Advance();
      return;
    }
    const int v = HexValue(c);
    if (v < 0) FailHere("bad hex digit " + DescribeCharHere() + " in binary data");
    if (high < 0) {
      high = v;
    } else {
      t.Bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
    Advance();
  }
}

}  // namespace vcl::textform
