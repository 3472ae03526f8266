/*
 * Looks up runtime type information: enum names and ordinals, class ancestry, properties and
 * methods, and a process-wide class registry keyed by case-insensitive name. All name matching
 * goes through SameTextFolded, so "caption" finds "Caption". Property lookup walks from a class up
 * through its FParent chain, while method lookup stays within one class. The typed Get/Set helpers
 * find a property by name, check its kind and then call its accessor. RegisteredClasses and
 * FindClass first call RegisterFrameworkClasses, so the framework's classes are listed before the
 * registry is read.
 */
#include "vcl/typinfo.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace vcl {

// The ordinal is the identifier's position in the list; on a duplicate name the first one wins.
std::optional<std::int64_t> TEnumTypeInfo::ValueOf(std::string_view ident) const {
  for (std::size_t i = 0; i < Identifiers.size(); ++i)
    if (SameTextFolded(Identifiers[i], ident)) return static_cast<std::int64_t>(i);
  return std::nullopt;
}

std::string TEnumTypeInfo::NameOf(std::int64_t ordinal) const {
  // An ordinal outside the list yields an empty string instead of throwing.
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= Identifiers.size()) return {};
  return Identifiers[static_cast<std::size_t>(ordinal)];
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  // Starts at this class, so a class counts as inheriting from itself.
  for (const TClassInfo* c = this; c != nullptr; c = c->FParent)
    if (c == &other) return true;
  return false;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  std::vector<const TPropInfo*> result;
  // The ancestors come first. A property redeclared here replaces the inherited one and moves to
  // the end: parent {Color, Font} and child {Color} give {Font, child's Color}.
  if (FParent != nullptr) result = FParent->Properties();
  for (const TPropInfo& p : FProps) {
    auto same = [&](const TPropInfo* q) { return SameTextFolded(q->Name, p.Name); };
    result.erase(std::remove_if(result.begin(), result.end(), same), result.end());
    result.push_back(&p);
  }
  return result;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  // The nearest class is searched first, so a redeclared property hides its ancestor's.
  for (const TClassInfo* c = this; c != nullptr; c = c->FParent)
    for (const TPropInfo& p : c->FProps)
      if (SameTextFolded(p.Name, name)) return &p;
  return nullptr;
}

const TMethodEntry* TClassInfo::FindMethod(std::string_view name) const {
  // Only this class's own methods are searched; ancestors are not.
  for (const TMethodEntry& m : FMethods)
    if (SameTextFolded(m.Name, name)) return &m;
  return nullptr;
}

TComponent* TClassInfo::CreateInstance(TComponent* owner) const {
  // Classes without a factory throw instead of returning null.
  if (FFactory == nullptr) throw Exception("Class " + FName + " cannot be constructed by name");
  return FFactory(owner);
}

// ---- class registry --------------------------------------------------------

namespace {
// Holds pointers only; the TClassInfo objects are owned elsewhere and must outlive their
// registration.
struct Registry {
  std::vector<const TClassInfo*> classes;
};
// Made when the library loads, not on first use, so it outlives modules
// that unregister their classes while the process exits.
Registry gRegistry;
Registry& TheRegistry() {
  return gRegistry;
}
}  // namespace

void RegisterClass(const TClassInfo& cls) {
  auto& classes = TheRegistry().classes;
  for (const TClassInfo* c : classes) {
    // Registering the same object again is a no-op; a different class with a case-insensitively
    // equal name throws.
    if (c == &cls) return;
    if (SameTextFolded(c->Name(), cls.Name()))
      throw Exception("A class named " + cls.Name() + " is already registered");
  }
  classes.push_back(&cls);
}

void UnRegisterClass(const TClassInfo& cls) {
  auto& classes = TheRegistry().classes;
  // Removes every entry for this object and does nothing if it was never registered.
  classes.erase(std::remove(classes.begin(), classes.end(), &cls), classes.end());
}

std::vector<const TClassInfo*> RegisteredClasses() {
  RegisterFrameworkClasses();
  // Returns a copy of the list, so later registrations do not change the caller's vector.
  return TheRegistry().classes;
}

const TClassInfo* FindClass(std::string_view name) {
  RegisterFrameworkClasses();
  for (const TClassInfo* c : TheRegistry().classes)
    if (SameTextFolded(c->Name(), name)) return c;
  return nullptr;
}

// ---- typed access ----------------------------------------------------------

static const TPropInfo& Need(const TObject& obj, std::string_view name) {
  // Uses the object's dynamic class info, so properties of derived classes are found too.
  const TPropInfo* p = obj.ClassInfo().FindProperty(name);
  if (p == nullptr)
    throw Exception("Class " + obj.ClassName() + " has no property " + std::string(name));
  return *p;
}

std::int64_t GetOrdProp(const TObject& obj, std::string_view name) {
  const TPropInfo& p = Need(obj, name);
  // The ordinal check lets a string property throw here instead of reaching GetOrd.
  if (!p.IsOrdinal()) throw Exception("Property " + p.Name + " is not ordinal");
  return p.GetOrd(obj);
}

void SetOrdProp(TObject& obj, std::string_view name, std::int64_t value) {
  const TPropInfo& p = Need(obj, name);
  if (!p.IsOrdinal()) throw Exception("Property " + p.Name + " is not ordinal");
  p.SetOrd(obj, value);
}

std::string GetStrProp(const TObject& obj, std::string_view name) {
  const TPropInfo& p = Need(obj, name);
  // The kind must be exactly tkString; no other kind is converted.
  if (p.Kind != TTypeKind::tkString) throw Exception("Property " + p.Name + " is not a string");
  return p.GetStr(obj);
}

void SetStrProp(TObject& obj, std::string_view name, const std::string& value) {
  const TPropInfo& p = Need(obj, name);
  if (p.Kind != TTypeKind::tkString) throw Exception("Property " + p.Name + " is not a string");
  p.SetStr(obj, value);
}

}  // namespace vcl
