/*
 * Turns a TFormObject tree into indented text, and checks whether two trees hold the same content.
 * WriteTextForm starts WriteObject at level 0. WriteObject writes the header line, then the
 * properties through WriteProperties and WriteValue, then the children one level deeper, and
 * closes with "end". WriteValue recurses into sets, lists and collections, and collection items
 * lead back into WriteProperties. SameFormContent walks two trees in the same order through
 * SameProperties and SameValue, so names, kinds, counts and order must all match.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "encoding.h"
#include "vcl/textform.h"

namespace vcl {

namespace {

// Each byte takes two hex digits, so a binary value breaks to a new line every 32 bytes.
constexpr int kHexDigitsPerLine = 64;

void Indent(std::string& out, int level) {
  // Indents two spaces per level, so level 3 gives six spaces.
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// Quoted runs for printable text, #nnn for control characters. Bytes that are
// not valid UTF-8 cannot be carried by a UTF-8 file and become U+FFFD.
void WriteString(std::string& out, std::string_view s) {
  // An empty string still needs a token, so it is written as two quotes.
  if (s.empty()) {
    out += "''";
    return;
  }
  bool quoted = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    // Control bytes and DEL are written outside the quotes as #code, so 'a', tab, 'b' becomes
    // 'a'#9'b'.
    bool escape = c < 0x20 || c == 0x7F;
    unsigned code = c;
    if (c >= 0x80) {
      // A multi-byte sequence is copied whole when it is accepted; on a zero length only this one
      // byte is used up and written as #65533.
      n = textform::Utf8SequenceLength(s.substr(i));
      if (n == 0) {
        n = 1;
        escape = true;
        code = 0xFFFD;
      }
    }
    if (escape) {
      if (quoted) out += '\'';
      quoted = false;
      out += '#';
      out += std::to_string(code);
    } else {
      if (!quoted) out += '\'';
      quoted = true;
      // A quote inside a quoted run is doubled, so it's becomes 'it''s'.
      if (c == '\'') out += '\'';
      out.append(s.substr(i, n));
    }
    i += n;
  }
  // Closes a run that is still open when the text ends.
  if (quoted) out += '\'';
}

void WriteFloat(std::string& out, double value, char suffix) {
  if (!std::isfinite(value)) throw Exception("cannot write a number that is not finite");
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, r.ptr);
  // The shortest form of 2.0 is "2", so ".0" is added to keep it a float; text that already has a
  // point or exponent, such as 1e+20, stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  out += text;
  if (suffix != 0) out += suffix;
}

// Declared here because collection items in WriteValue recurse into property lists.
void WriteProperties(std::string& out, const std::vector<TFormProperty>& props, int level);

void WriteValue(std::string& out, const TFormValue& v, int level) {
  switch (v.Kind) {
    case TFormValueKind::Identifier:
      out += v.Text;
      break;
    case TFormValueKind::String:
      WriteString(out, v.Text);
      break;
    case TFormValueKind::Integer:
      out += std::to_string(v.Integer);
      break;
    case TFormValueKind::Float:
      WriteFloat(out, v.Float, v.FloatSuffix);
      break;
    case TFormValueKind::Set:
      out += '[';
      for (std::size_t i = 0; i < v.Items.size(); ++i) {
        if (i > 0) out += ", ";
        // Set elements stay on one line at the owner's level.
        WriteValue(out, v.Items[i], level);
      }
      out += ']';
      break;
    case TFormValueKind::List:
      out += '(';
      for (const TFormValue& item : v.Items) {
        out += '\n';
        Indent(out, level + 1);
        WriteValue(out, item, level + 1);
      }
      out += ')';
      break;
    case TFormValueKind::Collection:
      out += '<';
      for (const TFormCollectionItem& item : v.CollectionItems) {
        out += '\n';
        Indent(out, level + 1);
        out += "item";
        if (item.Index) out += " [" + std::to_string(*item.Index) + "]";
        out += '\n';
        // Item properties sit two levels below the owner, one level below their "item" line.
        WriteProperties(out, item.Properties, level + 2);
        Indent(out, level + 1);
        out += "end";
      }
      out += '>';
      break;
    case TFormValueKind::Binary: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '{';
      for (std::size_t i = 0; i < v.Bytes.size(); ++i) {
        // The break also comes before the first byte, so any data starts on its own indented line,
        // while empty Bytes gives {}.
        if (i % (kHexDigitsPerLine / 2) == 0) {
          out += '\n';
          Indent(out, level + 1);
        }
        out += kHex[v.Bytes[i] >> 4];
        out += kHex[v.Bytes[i] & 15];
      }
      out += '}';
      break;
    }
  }
}

void WriteProperties(std::string& out, const std::vector<TFormProperty>& props, int level) {
  for (const TFormProperty& p : props) {
    Indent(out, level);
    out += p.Name;
    out += " = ";
    WriteValue(out, p.Value, level);
    out += '\n';
  }
}

void WriteObject(std::string& out, const TFormObject& obj, int level) {
  Indent(out, level);
  switch (obj.Kind) {
    case TFormObjectKind::Object:
      out += "object ";
      break;
    case TFormObjectKind::Inherited:
      out += "inherited ";
      break;
    case TFormObjectKind::Inline:
      out += "inline ";
      break;
  }
  // An object without a name leaves out the "Name: " part.
  if (!obj.Name.empty()) out += obj.Name + ": ";
  out += obj.ClassName;
  if (obj.Index) out += " [" + std::to_string(*obj.Index) + "]";
  out += '\n';
  WriteProperties(out, obj.Properties, level + 1);
  // All properties are written before any child object.
  for (const TFormObject& child : obj.Children) WriteObject(out, child, level + 1);
  Indent(out, level);
  out += "end\n";
}

bool SameProperties(const std::vector<TFormProperty>& a, const std::vector<TFormProperty>& b);

bool SameValue(const TFormValue& a, const TFormValue& b) {
  // Every field is compared whatever the Kind, so leftover data in fields that Kind does not use
  // still makes two values differ.
  if (a.Kind != b.Kind || a.Text != b.Text || a.Integer != b.Integer || a.Bytes != b.Bytes ||
      a.FloatSuffix != b.FloatSuffix || a.Items.size() != b.Items.size() ||
      a.CollectionItems.size() != b.CollectionItems.size())
    return false;
  // Parsed values are finite, so plain comparison is exact.
  if (a.Float != b.Float) return false;
  // Elements are matched by position, so the same set members in a different order count as
  // unequal.
  for (std::size_t i = 0; i < a.Items.size(); ++i)
    if (!SameValue(a.Items[i], b.Items[i])) return false;
  for (std::size_t i = 0; i < a.CollectionItems.size(); ++i) {
    if (a.CollectionItems[i].Index != b.CollectionItems[i].Index ||
        !SameProperties(a.CollectionItems[i].Properties, b.CollectionItems[i].Properties))
      return false;
  }
  return true;
}

bool SameProperties(const std::vector<TFormProperty>& a, const std::vector<TFormProperty>& b) {
  if (a.size() != b.size()) return false;
  // Properties are matched by position, so two forms whose properties are reordered differ.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Name != b[i].Name || !SameValue(a[i].Value, b[i].Value)) return false;
  return true;
}

}  // namespace

std::string WriteTextForm(const TFormObject& root) {
  std::string out;
  WriteObject(out, root, 0);
  return out;
}

bool SameFormContent(const TFormObject& a, const TFormObject& b) {
  if (a.Kind != b.Kind || a.Name != b.Name || a.ClassName != b.ClassName || a.Index != b.Index ||
      !SameProperties(a.Properties, b.Properties) || a.Children.size() != b.Children.size())
    return false;
  // Children are compared in order, and the recursion goes as deep as the tree.
  for (std::size_t i = 0; i < a.Children.size(); ++i)
    if (!SameFormContent(a.Children[i], b.Children[i])) return false;
  return true;
}

}  // namespace vcl
