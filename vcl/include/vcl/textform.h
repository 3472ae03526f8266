#pragma once
// Text form files ("object Name: TClass ... end").
//
// Two layers. The syntax layer (ParseTextForm, WriteTextForm) turns text into
// a tree of objects, properties and values and back, without knowing any
// component class; it lives in the static library vcl_textform so that tools
// and fuzzers can use it alone. The component layer (ReadComponentFromText,
// WriteComponentToText...) builds components from such a tree through the
// class registry and the published-property type information.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/export.h"
#include "vcl/sysutils.h"

namespace vcl {

class TComponent;

// `text` with what would not show in a message escaped: control bytes as
// \xNN (\n, \r, \t by name), bytes that are not UTF-8 as \xNN, and invisible
// or direction-changing characters as \uXXXX. Messages quote file contents
// through it.
VCL_EXPORT std::string PrintableText(std::string_view text);

// A malformed or unusable form file. The message starts with the position:
// "12:5: unterminated string". Line and column are 1-based; columns count
// characters, not bytes.
class VCL_EXPORT EFormError : public Exception {
 public:
  EFormError(int line, int column, const std::string& what);
  ~EFormError() override;

  int Line() const { return FLine; }
  int Column() const { return FColumn; }
  // The message without the position; what it quotes of the file is
  // printable (PrintableText).
  const std::string& What() const { return FWhat; }

 private:
  int FLine;
  int FColumn;
  std::string FWhat;
};

// Objects and nested values (lists, sets, collections) deeper than this are
// refused with an EFormError instead of exhausting the stack.
inline constexpr int MaxFormNesting = 200;

enum class TFormValueKind : std::uint8_t {
  Identifier,  // True, clRed, nil, DataModule1.Query1
  String,      // UTF-8 text
  Integer,
  Float,
  Set,         // [a, b]: Items holds identifiers (or integers)
  List,        // ( ... ): Items holds any values
  Collection,  // < item ... end ... >
  Binary,      // { hex }
};

struct TFormProperty;

struct VCL_EXPORT TFormCollectionItem {
  std::optional<std::int64_t> Index;  // item [n]
  std::vector<TFormProperty> Properties;
  int Line = 0;
  int Column = 0;
};

struct VCL_EXPORT TFormValue {
  TFormValueKind Kind = TFormValueKind::Identifier;
  int Line = 0;
  int Column = 0;
  std::string Text;  // identifier or string
  std::int64_t Integer = 0;
  double Float = 0;
  char FloatSuffix = 0;  // 0, or 's', 'c', 'd' as written after the number
  std::vector<TFormValue> Items;
  std::vector<TFormCollectionItem> CollectionItems;
  std::vector<std::uint8_t> Bytes;
};

struct VCL_EXPORT TFormProperty {
  std::string Name;  // may be dotted: "Font.Style"
  TFormValue Value;
  int Line = 0;
  int Column = 0;
};

enum class TFormObjectKind : std::uint8_t { Object, Inherited, Inline };

struct VCL_EXPORT TFormObject {
  TFormObjectKind Kind = TFormObjectKind::Object;
  std::string Name;  // empty for "object TClass"
  std::string ClassName;
  std::optional<std::int64_t> Index;  // object Name: TClass [n]
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  int Line = 0;  // of the keyword
  int Column = 0;
  int NameLine = 0;  // of the first word after the keyword
  int NameColumn = 0;
  int ClassLine = 0;  // of the class name
  int ClassColumn = 0;
};

// Parses one root object. Text that is not valid UTF-8 is taken as Windows-1252
// (how older files were saved); a UTF-8 byte order mark is skipped. Raises
// EFormError on any malformed input.
VCL_EXPORT TFormObject ParseTextForm(std::string_view text);

// Writes the tree in the same syntax: two spaces of indent per level, LF line
// ends, control characters in strings as #nnn, other text as UTF-8.
VCL_EXPORT std::string WriteTextForm(const TFormObject& root);

// Equal content, positions ignored.
VCL_EXPORT bool SameFormContent(const TFormObject& a, const TFormObject& b);

// The whole text of a form file, read without going past the size limit
// (vcl/limits.h): a regular file larger than the limit is refused before it
// is read, a pipe is read up to the limit and refused there, and a device,
// socket or folder is refused as not a regular file. Raises Exception with
// the path and the reason in words.
VCL_EXPORT std::string ReadFormText(const std::string& path);

// --- Component layer (in the vcl library) ---

// Constructs the root by its class name from the class registry, owned by
// `owner`, and reads everything into it. On failure nothing that the read
// created survives, the root included.
VCL_EXPORT TComponent* ReadComponentFromText(std::string_view text, TComponent* owner);
// Reads into an existing root whose class is the file's class or inherits
// from it. On failure the components created by the read are destroyed; the
// root keeps the properties set so far.
VCL_EXPORT void ReadRootFromText(TComponent& root, std::string_view text);
VCL_EXPORT TComponent* ReadComponentFromFile(const std::string& path, TComponent* owner);
VCL_EXPORT void ReadRootFromFile(TComponent& root, const std::string& path);

// The root, its stored properties and the components it owns. LF line ends.
VCL_EXPORT std::string WriteComponentToText(const TComponent& root);
VCL_EXPORT void WriteComponentToFile(const TComponent& root, const std::string& path);

}  // namespace vcl
