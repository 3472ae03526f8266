#pragma once
// Tokens of the text form syntax.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl::textform {

enum class TTokenKind : std::uint8_t {
  EndOfFile,
  Identifier,  // letters, digits, '_', non-ASCII characters; dotted parts joined
  String,      // quoted pieces and #nnn escapes written without space between
  Integer,
  Float,
  Symbol,  // = : [ ] ( ) < > , +
  Binary,  // { hex digits }
};

struct TToken {
  TTokenKind Kind = TTokenKind::EndOfFile;
  int Line = 1;
  int Column = 1;
  std::string Text;      // identifier, or the symbol character
  std::u16string Units;  // string value as UTF-16 code units
  std::int64_t Integer = 0;
  double Float = 0;
  char FloatSuffix = 0;
  std::vector<std::uint8_t> Bytes;

  bool IsSymbol(char c) const {
    return Kind == TTokenKind::Symbol && Text.size() == 1 && Text[0] == c;
  }
  // Identifier equal to `word`, letter case ignored (word is lower case ASCII).
  bool IsWord(std::string_view word) const;
  // "'end'", "string constant", "end of file"... for error messages.
  std::string Describe() const;
};

class TLexer {
 public:
  // `text` must be valid UTF-8 and outlive the lexer.
  explicit TLexer(std::string_view text) : FText(text) {}
  TToken Next();

 private:
  [[noreturn]] void Fail(int line, int column, const std::string& what) const;
  [[noreturn]] void FailHere(const std::string& what) const { Fail(FLine, FColumn, what); }
  bool AtEnd() const { return FPos >= FText.size(); }
  unsigned char Peek(std::size_t ahead = 0) const {
    return FPos + ahead < FText.size() ? static_cast<unsigned char>(FText[FPos + ahead]) : 0;
  }
  void Advance();
  void SkipBlanks();
  std::string DescribeCharHere() const;
  void LexIdentifier(TToken& t);
  void LexNumber(TToken& t);
  void LexString(TToken& t);
  void LexBinary(TToken& t);

  std::string_view FText;
  std::size_t FPos = 0;
  int FLine = 1;
  int FColumn = 1;
};

}  // namespace vcl::textform
