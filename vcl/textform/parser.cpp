/*
 * Builds the TFormObject tree from form text by recursive descent over TLexer. FTok always holds
 * the next unconsumed token. Each Parse method starts on its own first token and leaves FTok on
 * the token after what it read. The counters for objects, values and string bytes belong to the
 * parser, so the form limits apply to the whole file. ParseTextForm first turns the input into
 * valid UTF-8, as the lexer requires.
 */
#include <string>

#include "encoding.h"
#include "lexer.h"
#include "vcl/limits.h"
#include "vcl/textform.h"

namespace vcl {

namespace {

using textform::TLexer;
using textform::TToken;
using textform::TTokenKind;

class TParser {
 public:
  // Reading the first token here makes the look-ahead ready before ParseRoot looks at it.
  explicit TParser(std::string_view text) : FLexer(text) { Next(); }

  // The root is at depth 1. Anything after its 'end' is rejected.
  TFormObject ParseRoot() {
    if (!IsObjectKeyword())
      Fail("'object', 'inherited' or 'inline' expected but " + FTok.Describe() + " found");
    TFormObject root = ParseObject(1);
    if (FTok.Kind != TTokenKind::EndOfFile)
      Fail("end of file expected but " + FTok.Describe() + " found");
    return root;
  }

 private:
  void Next() { FTok = FLexer.Next(); }
  [[noreturn]] void Fail(const std::string& what) const {
    throw EFormError(FTok.Line, FTok.Column, what);
  }
  // One depth counts objects and nested set, list and collection values together. A list held in a
  // property of the root is checked at depth 2.
  void CheckDepth(int depth) const {
    if (depth > MaxFormNesting)
      Fail("nesting deeper than " + std::to_string(MaxFormNesting) + " levels");
  }
  void Expect(char symbol) {
    if (!FTok.IsSymbol(symbol))
      Fail(std::string("'") + symbol + "' expected but " + FTok.Describe() + " found");
    Next();
  }
  bool IsObjectKeyword() const {
    return FTok.IsWord("object") || FTok.IsWord("inherited") || FTok.IsWord("inline");
  }
  // Reads an index such as "[3]" after a class name or after 'item'. Only an integer is accepted.
  std::optional<std::int64_t> ParseOptionalIndex() {
    if (!FTok.IsSymbol('[')) return std::nullopt;
    Next();
    if (FTok.Kind != TTokenKind::Integer)
      Fail("integer expected but " + FTok.Describe() + " found");
    const std::int64_t index = FTok.Integer;
    Next();
    Expect(']');
    return index;
  }

  // "object Button1: TButton" gives both a name and a class. "object TButton" gives only the
  // class, and the name stays empty. Properties and child objects may come in any order before
  // 'end'.
  TFormObject ParseObject(int depth) {
    CheckDepth(depth);
    // As many as the component reader takes: a checker applies the same limit.
    if (++FObjects > MaxFormComponents)
      Fail("more than " + std::to_string(MaxFormComponents) + " components in one form");
    TFormObject obj;
    obj.Line = FTok.Line;
    obj.Column = FTok.Column;
    obj.Kind = FTok.IsWord("object")      ? TFormObjectKind::Object
               : FTok.IsWord("inherited") ? TFormObjectKind::Inherited
                                          : TFormObjectKind::Inline;
    Next();
    if (FTok.Kind != TTokenKind::Identifier)
      Fail("object name or class name expected but " + FTok.Describe() + " found");
    // Both positions are set before it is known whether this identifier is the name or the class.
    obj.NameLine = obj.ClassLine = FTok.Line;
    obj.NameColumn = obj.ClassColumn = FTok.Column;
    std::string first = FTok.Text;
    Next();
    if (FTok.IsSymbol(':')) {
      Next();
      if (FTok.Kind != TTokenKind::Identifier)
        Fail("class name expected but " + FTok.Describe() + " found");
      obj.Name = std::move(first);
      obj.ClassName = FTok.Text;
      obj.ClassLine = FTok.Line;
      obj.ClassColumn = FTok.Column;
      Next();
    } else {
      obj.ClassName = std::move(first);
    }
    obj.Index = ParseOptionalIndex();
    for (;;) {
      if (IsObjectKeyword()) {
        obj.Children.push_back(ParseObject(depth + 1));
      } else if (FTok.IsWord("end")) {
        Next();
        return obj;
      } else if (FTok.Kind == TTokenKind::Identifier) {
        obj.Properties.push_back(ParseProperty(depth));
      } else {
        Fail("'end' expected but " + FTok.Describe() + " found");
      }
    }
  }

  TFormProperty ParseProperty(int depth) {
    TFormProperty prop;
    prop.Line = FTok.Line;
    prop.Column = FTok.Column;
    prop.Name = FTok.Text;
    Next();
    Expect('=');
    prop.Value = ParseValue(depth);
    return prop;
  }

  // Each set element and each list item counts as one value, at any depth.
  TFormValue ParseValue(int depth) {
    if (++FValues > MaxFormValues)
      Fail("more than " + std::to_string(MaxFormValues) + " values in one form");
    TFormValue v;
    v.Line = FTok.Line;
    v.Column = FTok.Column;
    switch (FTok.Kind) {
      case TTokenKind::Identifier:
        // A reserved word, never a value: most likely the value was forgotten.
        if (FTok.IsWord("end")) break;
        v.Kind = TFormValueKind::Identifier;
        v.Text = std::move(FTok.Text);
        Next();
        return v;
      case TTokenKind::Integer:
        v.Kind = TFormValueKind::Integer;
        v.Integer = FTok.Integer;
        Next();
        return v;
      case TTokenKind::Float:
        v.Kind = TFormValueKind::Float;
        v.Float = FTok.Float;
        v.FloatSuffix = FTok.FloatSuffix;
        Next();
        return v;
      case TTokenKind::String: {
        v.Kind = TFormValueKind::String;
        std::u16string units = std::move(FTok.Units);
        Next();
        // '+' chains string constants. The units are joined before conversion, so a surrogate pair
        // split across two constants still becomes one character.
        while (FTok.IsSymbol('+')) {
          Next();
          if (FTok.Kind != TTokenKind::String)
            Fail("string constant expected but " + FTok.Describe() + " found");
          units += FTok.Units;
          Next();
        }
        v.Text = textform::Utf16ToUtf8(units);
        // The count is in UTF-8 bytes after conversion, so "é" counts as 2.
        FText += static_cast<std::int64_t>(v.Text.size());
        // Reported where the string that passes the limit starts.
        if (FText > MaxFormText)
          throw EFormError(
              v.Line, v.Column,
              "more than " + std::to_string(MaxFormText) + " bytes of text in one form");
        return v;
      }
      case TTokenKind::Binary:
        v.Kind = TFormValueKind::Binary;
        v.Bytes = std::move(FTok.Bytes);
        Next();
        return v;
      case TTokenKind::Symbol:
        // Compound values go one level deeper than the property that holds them.
        if (FTok.IsSymbol('[')) return ParseSet(std::move(v), depth + 1);
        if (FTok.IsSymbol('(')) return ParseList(std::move(v), depth + 1);
        if (FTok.IsSymbol('<')) return ParseCollection(std::move(v), depth + 1);
        break;
      case TTokenKind::EndOfFile:
        break;
    }
    // Reached for 'end', for end of file, and for symbols such as ')' or '=' where a value should
    // be.
    Fail("value expected but " + FTok.Describe() + " found");
  }

  // Elements are identifiers or integers separated by commas, and "[]" is an empty set. "[a,]"
  // fails because ']' is not an element.
  TFormValue ParseSet(TFormValue v, int depth) {
    CheckDepth(depth);
    v.Kind = TFormValueKind::Set;
    Next();
    if (FTok.IsSymbol(']')) {
      Next();
      return v;
    }
    for (;;) {
      if (FTok.Kind != TTokenKind::Identifier && FTok.Kind != TTokenKind::Integer)
        Fail("set element expected but " + FTok.Describe() + " found");
      v.Items.push_back(ParseValue(depth));
      if (FTok.IsSymbol(']')) {
        Next();
        return v;
      }
      if (!FTok.IsSymbol(',')) Fail("',' or ']' expected but " + FTok.Describe() + " found");
      Next();
    }
  }

  // Items are separated only by blanks, with no commas, and may be any value, including nested
  // lists.
  TFormValue ParseList(TFormValue v, int depth) {
    CheckDepth(depth);
    v.Kind = TFormValueKind::List;
    Next();
    while (!FTok.IsSymbol(')')) {
      if (FTok.Kind == TTokenKind::EndOfFile) Fail("')' expected but end of file found");
      v.Items.push_back(ParseValue(depth));
    }
    Next();
    return v;
  }

  // Each item has an optional index and then properties up to its 'end'. Items hold no objects,
  // and their properties use the collection's depth.
  TFormValue ParseCollection(TFormValue v, int depth) {
    CheckDepth(depth);
    v.Kind = TFormValueKind::Collection;
    Next();
    while (!FTok.IsSymbol('>')) {
      if (!FTok.IsWord("item")) Fail("'item' or '>' expected but " + FTok.Describe() + " found");
      TFormCollectionItem item;
      item.Line = FTok.Line;
      item.Column = FTok.Column;
      Next();
      item.Index = ParseOptionalIndex();
      while (!FTok.IsWord("end")) {
        if (FTok.Kind != TTokenKind::Identifier)
          Fail("'end' expected but " + FTok.Describe() + " found");
        item.Properties.push_back(ParseProperty(depth));
      }
      Next();
      v.CollectionItems.push_back(std::move(item));
    }
    Next();
    return v;
  }

  TLexer FLexer;
  TToken FTok;
  int FValues = 0;
  int FObjects = 0;
  std::int64_t FText = 0;  // bytes of string values
};

}  // namespace

TFormObject ParseTextForm(std::string_view text) {
  std::string decoded;
  if (text.starts_with("\xEF\xBB\xBF")) {
    // The mark says UTF-8; a stray invalid byte should not turn the whole
    // file into another code page.
    text.remove_prefix(3);
    if (!textform::IsUtf8(text)) {
      decoded = textform::SanitizeUtf8(text);
      text = decoded;
    }
  } else if (!textform::IsUtf8(text)) {
    // Older files were saved in the writer's Windows code page; Windows-1252
    // is the common one and maps every byte, so nothing is lost.
    decoded = textform::Cp1252ToUtf8(text);
    text = decoded;
  }
  // Every branch leaves valid UTF-8 here. decoded owns any converted bytes and outlives the
  // parser, whose lexer only views them.
  return TParser(text).ParseRoot();
}

}  // namespace vcl
