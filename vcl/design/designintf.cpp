/*
 * Holds the design-time registries: palette pages of component classes, property editor
 * registrations and installed modules, all in a TDesignEnvironment. Constructing an environment
 * makes it the active one, and destroying it restores the one before. The free RegisterComponents
 * and RegisterPropertyEditor forward to the active environment, and InstallModule makes itself
 * active while a module's Register entry runs, so those calls land in it. GetPropertyEditors
 * builds one editor per property shared by a whole selection. It picks the editor class from
 * registrations newest first, then from a fallback chosen by type kind. Each editor holds one
 * entry (instance, property info) per selected object and writes to all of them before telling the
 * designer through Modified.
 */
#include "vcl/designintf.h"

#include <algorithm>
#include <cctype>

#include "vcl/graphics.h"

namespace vcl {

namespace {

// The environment that the free Register functions reach; environments chain through FPrevious, so
// this is the newest one still alive, or null when there is none.
TDesignEnvironment* gActive = nullptr;

// Folds each byte separately; the cast to unsigned char keeps bytes above 127 out of the negative
// range that std::toupper does not accept.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Fallback when no registration matches. Booleans share the enumeration editor. A string property
// gets the component name editor only when its type name is exactly "TComponentName". A class
// property gets the bitmap editor when its class derives from TBitmap. Any kind not listed ends at
// the bare TPropertyEditor.
const TPropertyEditorClass& FrameworkEditorFor(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
      return PropertyEditorClass<TIntegerProperty>("TIntegerProperty");
    case TTypeKind::tkBoolean:
    case TTypeKind::tkEnumeration:
      return PropertyEditorClass<TEnumProperty>("TEnumProperty");
    case TTypeKind::tkSet:
      return PropertyEditorClass<TSetProperty>("TSetProperty");
    case TTypeKind::tkColor:
      return PropertyEditorClass<TColorProperty>("TColorProperty");
    case TTypeKind::tkCursor:
      return PropertyEditorClass<TCursorProperty>("TCursorProperty");
    case TTypeKind::tkString:
      if (prop.TypeName == "TComponentName")
        return PropertyEditorClass<TComponentNameProperty>("TComponentNameProperty");
      return PropertyEditorClass<TStringProperty>("TStringProperty");
    case TTypeKind::tkEvent:
      return PropertyEditorClass<TMethodProperty>("TMethodProperty");
    case TTypeKind::tkClass:
      if (prop.ObjectClass != nullptr && prop.ObjectClass->InheritsFrom(TBitmap::StaticClassInfo()))
        return PropertyEditorClass<TBitmapProperty>("TBitmapProperty");
      return PropertyEditorClass<TClassProperty>("TClassProperty");
  }
  return PropertyEditorClass<TPropertyEditor>("TPropertyEditor");
}

// Exact, case-sensitive match of kind and type name, unlike TPropertyType::Matches, which folds
// case; GetPropertyEditors uses it to decide whether two selected objects share a property.
bool SameType(const TPropInfo& a, const TPropInfo& b) {
  return a.Kind == b.Kind && a.TypeName == b.TypeName;
}

}  // namespace

// ---- TPropertyType ------------------------------------------------------------

TPropertyType TPropertyType::Of(const TClassInfo& cls) {
  // Matches class properties whose object class is cls or derives from it.
  TPropertyType t;
  t.FKind = TTypeKind::tkClass;
  t.FTypeName = cls.Name();
  t.FClass = &cls;
  return t;
}

TPropertyType TPropertyType::Of(const TEnumTypeInfo& enumType) {
  // Matches only properties whose enum type info is this very object (compared by address, not by
  // name).
  TPropertyType t;
  t.FKind = TTypeKind::tkEnumeration;
  t.FTypeName = enumType.Name;
  t.FEnum = &enumType;
  return t;
}

TPropertyType TPropertyType::Kind(TTypeKind kind, std::string typeName) {
  // Matches by kind alone when typeName is empty, otherwise by kind plus a case-folded type name.
  TPropertyType t;
  t.FKind = kind;
  t.FTypeName = std::move(typeName);
  return t;
}

// Checks run in a fixed order: kind first, then class ancestry if a class was given, else enum
// identity, else name. For example, Kind(tkInteger, "") matches every integer property, while
// Kind(tkInteger, "TCursor") matches only those whose TypeName folds equal to "TCursor".
bool TPropertyType::Matches(const TPropInfo& prop) const {
  if (prop.Kind != FKind) return false;
  if (FClass != nullptr)
    return prop.ObjectClass != nullptr && prop.ObjectClass->InheritsFrom(*FClass);
  if (FEnum != nullptr) return prop.EnumType == FEnum;
  return FTypeName.empty() || SameTextFolded(FTypeName, prop.TypeName);
}

std::string TPropertyType::Name() const {
  return FTypeName;
}

// ---- TPropertyEditor -----------------------------------------------------------

TPropertyEditor::~TPropertyEditor() = default;

// Grows FEntries so that index is valid; entries skipped by an out-of-order index stay
// default-constructed until set. Only the address of prop is kept, so the property info must
// outlive the editor.
void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo& prop) {
  if (index < 0) throw Exception("Property entry index out of range");
  if (static_cast<std::size_t>(index) >= FEntries.size())
    FEntries.resize(static_cast<std::size_t>(index) + 1);
  FEntries[static_cast<std::size_t>(index)] = {instance, &prop};
}

TPersistent* TPropertyEditor::GetComponent(int index) const {
  // Range-checked against PropCount, throwing Exception; GetOrdValueAt and GetStrValueAt use
  // vector::at instead, which throws std::out_of_range for a bad index.
  if (index < 0 || index >= PropCount()) throw Exception("Property entry index out of range");
  return FEntries[static_cast<std::size_t>(index)].Instance;
}

const TPropInfo& TPropertyEditor::GetPropInfo() const {
  if (FEntries.empty()) throw Exception("The property editor has no property");
  return *FEntries.front().Prop;
}

const TPropInfo& TPropertyEditor::GetPropInfoAt(int index) const {
  if (index < 0 || index >= PropCount()) throw Exception("Property entry index out of range");
  return *FEntries[static_cast<std::size_t>(index)].Prop;
}

std::int64_t TPropertyEditor::GetOrdValueAt(int index) const {
  const TPropEntry& e = FEntries.at(static_cast<std::size_t>(index));
  if (!e.Prop->GetOrd) throw Exception(e.Prop->Name + " is not an ordinal property");
  return e.Prop->GetOrd(*e.Instance);
}

std::string TPropertyEditor::GetStrValueAt(int index) const {
  const TPropEntry& e = FEntries.at(static_cast<std::size_t>(index));
  if (!e.Prop->GetStr) throw Exception(e.Prop->Name + " is not a string property");
  return e.Prop->GetStr(*e.Instance);
}

// Writes each entry in turn. If one entry has no ordinal setter, the entries before it are already
// changed, the exception propagates, and Modified is not called. SetStrValue behaves the same way
// for strings.
void TPropertyEditor::SetOrdValue(std::int64_t value) {
  for (const TPropEntry& e : FEntries) {
    if (!e.Prop->SetOrd) throw Exception(e.Prop->Name + " is not an ordinal property");
    e.Prop->SetOrd(*e.Instance, value);
  }
  Modified();
}

void TPropertyEditor::SetStrValue(const std::string& value) {
  for (const TPropEntry& e : FEntries) {
    if (!e.Prop->SetStr) throw Exception(e.Prop->Name + " is not a string property");
    e.Prop->SetStr(*e.Instance, value);
  }
  Modified();
}

// The designer is the environment that created the editor; every successful write reaches it once,
// after all entries are set.
void TPropertyEditor::Modified() {
  FDesigner.Modified();
}

// Always throws, so callers may go on as if the value were valid. Example message: "'abc' is not a
// valid integer value for Width", named after entry 0.
void TPropertyEditor::InvalidValue(const std::string& text, const std::string& what) const {
  throw Exception("'" + text + "' is not a valid " + what + " for " +
                  (FEntries.empty() ? std::string("this property") : FEntries.front().Prop->Name));
}

// Entry 0's property decides the comparison: ordinal values or string values are compared against
// entry 0. Fewer than two entries, or any other kind (class, event), count as equal.
bool TPropertyEditor::AllEqual() {
  if (PropCount() < 2) return true;
  const TPropInfo& p = GetPropInfo();
  if (p.IsOrdinal()) {
    const auto first = GetOrdValueAt(0);
    for (int i = 1; i < PropCount(); ++i)
      if (GetOrdValueAt(i) != first) return false;
  } else if (p.Kind == TTypeKind::tkString) {
    const auto first = GetStrValueAt(0);
    for (int i = 1; i < PropCount(); ++i)
      if (GetStrValueAt(i) != first) return false;
  }
  return true;
}

// Defaults for a subclass that overrides nothing: multi-select allowed, a 255-character edit
// limit, no sub-properties, no value list, the value "(unknown)", and SetValue ignores its input.
TPropertyAttributes TPropertyEditor::GetAttributes() {
  return {paMultiSelect};
}
int TPropertyEditor::GetEditLimit() {
  return 255;
}
std::string TPropertyEditor::GetName() {
  return FEntries.empty() ? std::string() : GetPropInfo().Name;
}
void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}
std::string TPropertyEditor::GetValue() {
  return "(unknown)";
}
void TPropertyEditor::GetValues(const TGetStrProc&) {}
void TPropertyEditor::SetValue(const std::string&) {}

// ---- TDesignEnvironment -----------------------------------------------------------

TDesignEnvironment::TDesignEnvironment() : FPrevious(gActive) {
  gActive = this;
}

// Restores the previous environment only if this one is still active; destroying environments out
// of order leaves gActive as it is.
TDesignEnvironment::~TDesignEnvironment() {
  if (gActive == this) gActive = FPrevious;
  // Registrations refer to classes and editors inside the modules.
  FPages.clear();
  FEditors.clear();
  // Unregisters only the classes this environment registered itself (see RegisterComponents), not
  // ones that were already known to FindClass.
  for (const TClassInfo* cls : FRegisteredClasses) UnRegisterClass(*cls);
  // Modules go in reverse load order, and a throw from one is swallowed so that every later unload
  // still runs.
  for (auto it = FModules.rbegin(); it != FModules.rend(); ++it) {
    try {
      UnloadPackage(it->Handle);
    } catch (...) {
      // A module that cannot be finalised cleanly must not stop the others.
    }
  }
}

// Null when no environment is alive.
TDesignEnvironment* TDesignEnvironment::Active() {
  return gActive;
}

// Page names are compared case-insensitively, so "Standard" and "STANDARD" share one page, which
// keeps the spelling that created it. A class listed twice is placed once. If a class is rejected
// partway through, the page and the classes before it stay registered.
void TDesignEnvironment::RegisterComponents(const std::string& page,
                                            const std::vector<const TClassInfo*>& classes) {
  if (page.empty()) throw Exception("RegisterComponents needs a page name");
  auto it = std::find_if(FPages.begin(), FPages.end(),
                         [&](const TPalettePage& p) { return SameTextFolded(p.Name, page); });
  if (it == FPages.end()) it = FPages.insert(FPages.end(), TPalettePage{page, {}});
  for (const TClassInfo* cls : classes) {
    if (cls == nullptr) throw Exception("RegisterComponents: no class given");
    if (cls->Factory() == nullptr)
      throw Exception("RegisterComponents: " + cls->Name() + " cannot be constructed");
    // The form reader must be able to build what the palette places.
    if (FindClass(cls->Name()) == nullptr) {
      RegisterClass(*cls);
      FRegisteredClasses.push_back(cls);
    }
    if (std::find(it->Classes.begin(), it->Classes.end(), cls) == it->Classes.end())
      it->Classes.push_back(cls);
  }
}

void TDesignEnvironment::RegisterPropertyEditor(const TPropertyType& propertyType,
                                                const TClassInfo* componentClass,
                                                std::string_view propertyName,
                                                const TPropertyEditorClass& editor) {
  // Registrations are only appended; EditorClassFor searches from the back, so a later
  // registration overrides an earlier one that matches the same property. Only the address of
  // editor is kept.
  if (editor.Create == nullptr)
    throw Exception("RegisterPropertyEditor: editor class " + editor.Name + " cannot be made");
  FEditors.push_back({propertyType, componentClass, std::string(propertyName), &editor});
}

// Installing a file whose handle is already known drops the extra reference and returns the
// existing entry without running Register again.
const TInstalledModule& TDesignEnvironment::InstallModule(const std::string& fileName) {
  HMODULE handle = LoadPackage(fileName);
  for (const TInstalledModule& m : FModules) {
    if (m.Handle == handle) {
      UnloadPackage(handle);  // one reference is enough
      return m;
    }
  }
  TInstalledModule module;
  module.FileName = fileName;
  module.Handle = handle;
  try {
    module.Description = GetModuleDescription(handle);
    module.Version = GetModuleVersion(handle);
    // During Register, gActive is this environment on both the normal and the throwing path, and
    // the previous value is restored afterwards.
    if (auto reg = reinterpret_cast<void (*)()>(GetProcAddress(handle, "Register"))) {
      TDesignEnvironment* previous = gActive;
      gActive = this;
      try {
        reg();
      } catch (...) {
        gActive = previous;
        throw;
      }
      gActive = previous;
      module.HasRegister = true;
    }
  } catch (...) {
    UnloadPackage(handle);
    throw;
  }
  FModules.push_back(std::move(module));
  return FModules.back();
}

// Case-insensitive lookup; returns null when no page has that name.
const TPalettePage* TDesignEnvironment::FindPage(std::string_view name) const {
  for (const TPalettePage& p : FPages)
    if (SameTextFolded(p.Name, name)) return &p;
  return nullptr;
}

// The glyph resource is named by the class name in upper case and is searched from the newest
// module back, so a later module's glyph wins. Modules without a Find function are skipped, and on
// false the bitmap is not touched.
bool TDesignEnvironment::LoadGlyph(const TClassInfo& cls, TBitmap& bitmap) const {
  const std::string name = Upper(cls.Name());
  for (auto it = FModules.rbegin(); it != FModules.rend(); ++it) {
    const TResourceModule resources = ModuleResources(it->Handle);
    if (resources.Find == nullptr || resources.Find(name).empty()) continue;
    LoadBitmapResource(bitmap, it->Handle, name);
    return true;
  }
  return false;
}

// A registration wins only if all three filters pass: type match, component class ancestry (null
// means any class) and property name (empty means any, compared case-insensitively). The newest
// passing registration is returned; otherwise the fallback chosen by type kind is used.
const TPropertyEditorClass& TDesignEnvironment::EditorClassFor(const TClassInfo& componentClass,
                                                               const TPropInfo& prop) const {
  for (auto it = FEditors.rbegin(); it != FEditors.rend(); ++it) {
    if (!it->Type.Matches(prop)) continue;
    if (it->ComponentClass != nullptr && !componentClass.InheritsFrom(*it->ComponentClass))
      continue;
    if (!it->PropertyName.empty() && !SameTextFolded(it->PropertyName, prop.Name)) continue;
    return *it->Editor;
  }
  return FrameworkEditorFor(prop);
}

// The first object's class drives the result: each of its properties is kept only if every other
// selected object has a property of that name with the same kind and type name. The editor class
// is chosen from the first object's class alone. Entries are set in selection order before
// Initialize. An editor without paMultiSelect is still created and initialised, then dropped when
// more than one object is selected. An empty selection yields no editors.
std::vector<std::unique_ptr<TPropertyEditor>> TDesignEnvironment::GetPropertyEditors(
    const std::vector<TPersistent*>& selection) {
  std::vector<std::unique_ptr<TPropertyEditor>> editors;
  if (selection.empty()) return editors;
  const TClassInfo& first = selection.front()->ClassInfo();
  for (const TPropInfo* prop : first.Properties()) {
    std::vector<const TPropInfo*> props{prop};
    for (std::size_t i = 1; i < selection.size(); ++i) {
      const TPropInfo* other = selection[i]->ClassInfo().FindProperty(prop->Name);
      if (other == nullptr || !SameType(*other, *prop)) break;
      props.push_back(other);
    }
    if (props.size() != selection.size()) continue;
    const TPropertyEditorClass& cls = EditorClassFor(first, *prop);
    std::unique_ptr<TPropertyEditor> editor = cls.Create(*this);
    for (std::size_t i = 0; i < selection.size(); ++i)
      editor->SetPropEntry(static_cast<int>(i), selection[i], *props[i]);
    editor->Initialize();
    if (selection.size() > 1 && !editor->GetAttributes().Contains(paMultiSelect)) continue;
    editors.push_back(std::move(editor));
  }
  return editors;
}

// Throws when no environment is alive, for example when a module's Register runs without
// InstallModule.
void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes) {
  TDesignEnvironment* env = TDesignEnvironment::Active();
  if (env == nullptr) throw Exception("RegisterComponents called outside a design environment");
  env->RegisterComponents(page, classes);
}

void RegisterPropertyEditor(const TPropertyType& propertyType, const TClassInfo* componentClass,
                            std::string_view propertyName, const TPropertyEditorClass& editor) {
  TDesignEnvironment* env = TDesignEnvironment::Active();
  if (env == nullptr) throw Exception("RegisterPropertyEditor called outside a design environment");
  env->RegisterPropertyEditor(propertyType, componentClass, propertyName, editor);
}

}  // namespace vcl
