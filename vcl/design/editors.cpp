// The framework's property editors, one per type kind.

#include <charconv>
#include <cstdio>
#include <limits>

#include "vcl/designintf.h"
#include "vcl/graphics.h"

namespace vcl {

namespace {

// Strips only spaces and tabs, and returns a view into the argument, which must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal with an optional sign, or '$' and hexadecimal digits; the whole
// text must be the number.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  // Hex is limited to 32 bits, so "$FFFFFFFF" gives -1, "$7F" gives 127 and "$1FFFFFFFF" is
  // rejected. Decimal input must fit in 64 bits. A leading '+' is dropped here because
  // std::from_chars does not accept one. " 12 " parses, "1 2" does not.
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  int base = 10;
  if (text.front() == '$') {
    text.remove_prefix(1);
    base = 16;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    std::uint64_t u = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u, base);
    if (ec != std::errc() || end != text.data() + text.size() || u > 0xFFFFFFFFull)
      return std::nullopt;
    // $80000000 and up are the negative half of a 32-bit value.
    return static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(u)));
  }
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool FitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

// Index 0 is "False" and index 1 is "True", so the position of each identifier equals its ordinal
// value.
const std::vector<std::string>& BooleanIdents() {
  static const std::vector<std::string> idents{"False", "True"};
  return idents;
}

// One element of a set, shown as a nested True/False row.
class TSetElementProperty : public TPropertyEditor {
 public:
  // FElement is the bit number of this element in the set's ordinal value, and FName is the
  // element's identifier, shown as the row's name.
  TSetElementProperty(TDesignEnvironment& designer, int element, std::string name)
      : TPropertyEditor(designer), FElement(element), FName(std::move(name)) {}
  TPropertyAttributes GetAttributes() override { return {paMultiSelect, paValueList}; }
  std::string GetName() override { return FName; }
  std::string GetValue() override { return Has(GetOrdValue()) ? "True" : "False"; }
  // Compares only this element's membership across entries, so sets that differ in other bits
  // still count as equal here.
  bool AllEqual() override {
    for (int i = 1; i < PropCount(); ++i)
      if (Has(GetOrdValueAt(i)) != Has(GetOrdValue())) return false;
    return true;
  }
  void GetValues(const TGetStrProc& proc) override {
    for (const auto& s : BooleanIdents()) proc(s);
  }
  // Accepts "True" or "False" in any case after trimming. Each entry is read, changed and written
  // back separately, so its other bits survive. For example, element 2 turned on over 0b0001 gives
  // 0b0101.
  void SetValue(const std::string& value) override {
    const std::string_view v = Trim(value);
    bool on = false;
    if (SameTextFolded(v, "True"))
      on = true;
    else if (!SameTextFolded(v, "False"))
      InvalidValue(value, "Boolean value");
    const std::uint64_t bit = std::uint64_t{1} << FElement;
    // Every entry holds the same set property (GetProperties of the set made them).
    const TPropInfo& p = GetPropInfo();
    for (int i = 0; i < PropCount(); ++i) {
      auto bits = static_cast<std::uint64_t>(p.GetOrd(*GetComponent(i)));
      bits = on ? (bits | bit) : (bits & ~bit);
      p.SetOrd(*GetComponent(i), static_cast<std::int64_t>(bits));
    }
    Modified();
  }

 private:
  bool Has(std::int64_t bits) const { return (static_cast<std::uint64_t>(bits) >> FElement) & 1u; }
  int FElement;
  std::string FName;
};

// The order here is the order of the drop-down list: the 16 basic colours, clNone and clDefault,
// then those system colours 0 to 30 that have an identifier.
std::vector<TColor> ColorChoices() {
  std::vector<TColor> colors{clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                             clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                             clBlue,  clFuchsia, clAqua,   clWhite, clNone, clDefault};
  for (int i = 0; i <= 30; ++i) {
    const TColor c = clSystemColor | i;
    if (ColorToIdent(c)) colors.push_back(c);
  }
  return colors;
}

}  // namespace

// ---- integers ----

TPropertyAttributes TIntegerProperty::GetAttributes() {
  return {paMultiSelect};
}

std::string TIntegerProperty::GetValue() {
  return std::to_string(GetOrdValue());
}

// Parsing failure is always rejected. Only a property whose TypeName is exactly "Integer" is also
// held to 32 bits; other integer types take any 64-bit value.
void TIntegerProperty::SetValue(const std::string& value) {
  const auto v = ParseInteger(value);
  if (!v || (GetPropInfo().TypeName == "Integer" && !FitsInt32(*v)))
    InvalidValue(value, "integer value");
  SetOrdValue(*v);
}

// ---- enumerations and Booleans ----

std::vector<std::string> TEnumProperty::Identifiers() const {
  const TPropInfo& p = GetPropInfo();
  if (p.Kind == TTypeKind::tkBoolean) return BooleanIdents();
  return p.EnumType != nullptr ? p.EnumType->Identifiers : std::vector<std::string>{};
}

TPropertyAttributes TEnumProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList};
}

// An ordinal outside the identifier list is shown as a decimal number, for example "7".
std::string TEnumProperty::GetValue() {
  const auto idents = Identifiers();
  const std::int64_t v = GetOrdValue();
  if (v >= 0 && static_cast<std::size_t>(v) < idents.size())
    return idents[static_cast<std::size_t>(v)];
  return std::to_string(v);
}

void TEnumProperty::GetValues(const TGetStrProc& proc) {
  for (const auto& s : Identifiers()) proc(s);
}

// Identifiers are matched case-insensitively after trimming, and the first match's index becomes
// the ordinal. Numbers are not accepted.
void TEnumProperty::SetValue(const std::string& value) {
  const auto idents = Identifiers();
  const std::string_view v = Trim(value);
  for (std::size_t i = 0; i < idents.size(); ++i) {
    if (SameTextFolded(idents[i], v)) {
      SetOrdValue(static_cast<std::int64_t>(i));
      return;
    }
  }
  InvalidValue(value, GetPropInfo().TypeName + " value");
}

// ---- sets ----

TPropertyAttributes TSetProperty::GetAttributes() {
  return {paMultiSelect, paSubProperties};
}

// Each nested element editor gets the same instances and the same set property as this editor, is
// initialised, and is handed to proc, which takes ownership.
void TSetProperty::GetProperties(const TGetPropEditProc& proc) {
  const TPropInfo& p = GetPropInfo();
  if (p.EnumType == nullptr) return;
  for (std::size_t i = 0; i < p.EnumType->Identifiers.size(); ++i) {
    auto element = std::make_unique<TSetElementProperty>(Designer(), static_cast<int>(i),
                                                         p.EnumType->Identifiers[i]);
    for (int k = 0; k < PropCount(); ++k) element->SetPropEntry(k, GetComponent(k), p);
    element->Initialize();
    proc(std::move(element));
  }
}

// Identifiers are listed in declaration order with no spaces: bits 0b101 over A, B, C give
// "[A,C]". The empty set gives "[]", and bits beyond the identifier list are not shown.
std::string TSetProperty::GetValue() {
  const TPropInfo& p = GetPropInfo();
  const auto bits = static_cast<std::uint64_t>(GetOrdValue());
  std::string out = "[";
  bool first = true;
  for (std::size_t i = 0; p.EnumType != nullptr && i < p.EnumType->Identifiers.size(); ++i) {
    if (((bits >> i) & 1u) == 0) continue;
    if (!first) out += ",";
    out += p.EnumType->Identifiers[i];
    first = false;
  }
  return out + "]";
}

// Brackets are optional but must be paired. Items are trimmed, repeated items are harmless, and an
// unknown item or a trailing comma is rejected. For example, " [ A , C ] " over A, B, C gives
// 0b101, and "[]" gives the empty set.
void TSetProperty::SetValue(const std::string& value) {
  const TPropInfo& p = GetPropInfo();
  std::string_view v = Trim(value);
  if (!v.empty() && v.front() == '[') {
    if (v.back() != ']') InvalidValue(value, p.TypeName + " value");
    v = v.substr(1, v.size() - 2);
  }
  std::uint64_t bits = 0;
  while (!Trim(v).empty()) {
    const std::size_t comma = v.find(',');
    const std::string_view item = Trim(v.substr(0, comma));
    const auto ord = p.EnumType != nullptr ? p.EnumType->ValueOf(item) : std::nullopt;
    if (!ord) InvalidValue(std::string(item), "element of " + p.TypeName);
    bits |= std::uint64_t{1} << *ord;
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
    if (Trim(v).empty()) InvalidValue(value, p.TypeName + " value");
  }
  SetOrdValue(static_cast<std::int64_t>(bits));
}

// ---- colours ----

TPropertyAttributes TColorProperty::GetAttributes() {
  return {paMultiSelect, paValueList};
}

// An unnamed colour is shown as '$' and eight upper-case hex digits, e.g. "$00123456"; SetValue
// reads that form back through ParseInteger.
std::string TColorProperty::GetValue() {
  const auto c = static_cast<TColor>(GetOrdValue());
  if (auto ident = ColorToIdent(c)) return *ident;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(static_cast<std::uint32_t>(c)));
  return buf;
}

void TColorProperty::GetValues(const TGetStrProc& proc) {
  for (TColor c : ColorChoices())
    if (auto ident = ColorToIdent(c)) proc(*ident);
}

// Identifiers are tried before numbers; a number may be decimal or $hex and must fit in 32 bits.
void TColorProperty::SetValue(const std::string& value) {
  const std::string_view v = Trim(value);
  if (auto c = IdentToColor(v)) {
    SetOrdValue(*c);
    return;
  }
  const auto n = ParseInteger(v);
  if (!n || !FitsInt32(*n)) InvalidValue(value, "colour");
  SetOrdValue(*n);
}

// ---- cursors ----

TPropertyAttributes TCursorProperty::GetAttributes() {
  return {paMultiSelect, paValueList};
}

std::string TCursorProperty::GetValue() {
  const auto c = static_cast<TCursor>(GetOrdValue());
  if (auto ident = CursorToIdent(c)) return *ident;
  return std::to_string(c);
}

void TCursorProperty::GetValues(const TGetStrProc& proc) {
  // Lists the cursor values 0 down to -40 that have identifiers, in that order.
  for (int c = 0; c >= -40; --c)
    if (auto ident = CursorToIdent(static_cast<TCursor>(c))) proc(*ident);
}

// Numeric input must fit the range of TCursor itself, not just 32 bits.
void TCursorProperty::SetValue(const std::string& value) {
  const std::string_view v = Trim(value);
  if (auto c = IdentToCursor(v)) {
    SetOrdValue(*c);
    return;
  }
  const auto n = ParseInteger(v);
  if (!n || *n < std::numeric_limits<TCursor>::min() || *n > std::numeric_limits<TCursor>::max())
    InvalidValue(value, "cursor");
  SetOrdValue(*n);
}

// ---- strings ----

TPropertyAttributes TStringProperty::GetAttributes() {
  return {paMultiSelect};
}
int TStringProperty::GetEditLimit() {
  return 255;
}
std::string TStringProperty::GetValue() {
  return GetStrValue();
}

// The length is measured with Utf8Length against the virtual GetEditLimit, so a subclass limit
// applies. The error shows only the first 20 characters (Utf8Left) followed by "...".
void TStringProperty::SetValue(const std::string& value) {
  if (static_cast<int>(Utf8Length(value)) > GetEditLimit())
    InvalidValue(Utf8Left(value, 20) + "...",
                 "value (at most " + std::to_string(GetEditLimit()) + " characters)");
  SetStrValue(value);
}

// No attributes, notably no paMultiSelect, so GetPropertyEditors drops this editor whenever more
// than one object is selected.
TPropertyAttributes TComponentNameProperty::GetAttributes() {
  return {};
}

// ---- sub-objects ----

TPropertyAttributes TClassProperty::GetAttributes() {
  return {paMultiSelect, paSubProperties, paReadOnly};
}

// Needs a sub-object from every entry; if any instance yields none, no nested rows appear. The
// nested editors come from GetPropertyEditors, so only properties shared by all the sub-objects
// are shown.
void TClassProperty::GetProperties(const TGetPropEditProc& proc) {
  const TPropInfo& p = GetPropInfo();
  if (!p.EditObject) return;
  std::vector<TPersistent*> objects;
  for (int i = 0; i < PropCount(); ++i) {
    TPersistent* obj = p.EditObject(*GetComponent(i));
    if (obj == nullptr) return;
    objects.push_back(obj);
  }
  for (auto& editor : Designer().GetPropertyEditors(objects)) proc(std::move(editor));
}

// For example "(TFont)"; the sub-object itself is edited through the nested rows.
std::string TClassProperty::GetValue() {
  return "(" + GetPropInfo().TypeName + ")";
}

// ---- events ----

TPropertyAttributes TMethodProperty::GetAttributes() {
  return {paMultiSelect, paReadOnly};
}

// Reads the first entry only; empty when the property has no EventMethodName reader.
std::string TMethodProperty::GetValue() {
  const TPropInfo& p = GetPropInfo();
  return p.EventMethodName ? p.EventMethodName(*GetComponent(0)) : std::string();
}

}  // namespace vcl
