#pragma once
// The design-time interface: what a component module's Register calls, the
// property editors behind the property inspector, and the design environment
// that keeps the registrations and makes editors when it needs them.
//
// It lives in the library vcl_design, which only design hosts and design-time
// modules link; programs that merely use components never load it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/classes.h"
#include "vcl/export.h"
#include "vcl/moduleinfo.h"
#include "vcl/packages.h"
#include "vcl/sets.h"
#include "vcl/typinfo.h"

namespace vcl {

class TBitmap;
class TDesignEnvironment;
class TPropertyEditor;

// What an editor says about its row, members in the framework's order; a set
// of them is a bit mask with bit n for member n.
enum TPropertyAttribute : std::uint8_t {
  paValueList,      // GetValues lists the values to pick from
  paSubProperties,  // GetProperties gives editors of nested rows
  paDialog,         // Edit opens a dialog: the row shows a button
  paMultiSelect,    // the row stays while several components are selected
  paAutoUpdate,     // SetValue on every change of the text, not only on commit
  paSortList,       // the inspector sorts the values of GetValues
  paReadOnly,       // the value text cannot be typed over
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

using TGetStrProc = std::function<void(const std::string&)>;
using TGetPropEditProc = std::function<void(std::unique_ptr<TPropertyEditor>)>;

// An editor class: its name and how to make one for an environment.
struct VCL_EXPORT TPropertyEditorClass {
  std::string Name;
  std::unique_ptr<TPropertyEditor> (*Create)(TDesignEnvironment& designer) = nullptr;
};

// The editor class of E (constructible from TDesignEnvironment&), one object
// per E for the life of the process.
template <class E>
const TPropertyEditorClass& PropertyEditorClass(const char* name) {
  static const TPropertyEditorClass cls{
      name, [](TDesignEnvironment& d) -> std::unique_ptr<TPropertyEditor> {
        return std::make_unique<E>(d);
      }};
  return cls;
}

// The property type a registration names: a class (its descendants match
// too), an enumeration, or a type kind with an optional type name.
class VCL_EXPORT TPropertyType {
 public:
  static TPropertyType Of(const TClassInfo& cls);
  static TPropertyType Of(const TEnumTypeInfo& enumType);
  static TPropertyType Kind(TTypeKind kind, std::string typeName = {});

  bool Matches(const TPropInfo& prop) const;
  std::string Name() const;

 private:
  TTypeKind FKind = TTypeKind::tkInteger;
  std::string FTypeName;
  const TClassInfo* FClass = nullptr;
  const TEnumTypeInfo* FEnum = nullptr;
};

// One property of one inspected object.
struct VCL_EXPORT TPropEntry {
  TPersistent* Instance = nullptr;
  const TPropInfo* Prop = nullptr;
};

// Edits one property of every selected object at once. The inspector makes
// an editor for a selection, calls Initialize, reads GetName, GetAttributes
// and GetValue for its row, GetValues for the pick list, SetValue with the
// text typed and Edit when the row's button is pressed. The virtual
// operations are declared in the order of their slots.
class VCL_EXPORT TPropertyEditor {
 public:
  explicit TPropertyEditor(TDesignEnvironment& designer) : FDesigner(designer) {}
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;

  // The row became the active one.
  virtual void Activate() {}
  // Every selected object has the same value (the default compares GetValue texts).
  virtual bool AllEqual();
  // The dialog of a paDialog editor; nothing by default.
  virtual void Edit() {}
  virtual TPropertyAttributes GetAttributes();
  // The most characters the value may have.
  virtual int GetEditLimit();
  // The row's title: the property's name.
  virtual std::string GetName();
  // Nested rows of a paSubProperties editor.
  virtual void GetProperties(const TGetPropEditProc& proc);
  // The value as text, that of the first selected object.
  virtual std::string GetValue();
  // The values a paValueList editor offers.
  virtual void GetValues(const TGetStrProc& proc);
  // Called once the entries are in place, before any other use.
  virtual void Initialize() {}
  // Writes the typed text to every selected object through the property's
  // setter. Raises Exception, and changes nothing, when the text is no valid
  // value for the property.
  virtual void SetValue(const std::string& value);
  virtual ~TPropertyEditor();

  TDesignEnvironment& Designer() const { return FDesigner; }
  int PropCount() const { return static_cast<int>(FEntries.size()); }
  void SetPropEntry(int index, TPersistent* instance, const TPropInfo& prop);
  TPersistent* GetComponent(int index) const;
  const TPropInfo& GetPropInfo() const;
  // The property of entry `index`: the same name and type in each object's own class.
  const TPropInfo& GetPropInfoAt(int index) const;

  // Typed access to the value of entry `index` (0: the first).
  std::int64_t GetOrdValueAt(int index) const;
  std::string GetStrValueAt(int index) const;
  std::int64_t GetOrdValue() const { return GetOrdValueAt(0); }
  std::string GetStrValue() const { return GetStrValueAt(0); }
  // Write every entry through its setter, then tell the designer.
  void SetOrdValue(std::int64_t value);
  void SetStrValue(const std::string& value);
  // Tells the designer that the inspected objects changed.
  void Modified();

 protected:
  // "'abc' is not a valid <what> for <property>".
  [[noreturn]] void InvalidValue(const std::string& text, const std::string& what) const;

 private:
  TDesignEnvironment& FDesigner;
  std::vector<TPropEntry> FEntries;
};

// ---- the framework's editors, chosen by the property's type kind ----

// Integers typed in decimal (a leading '$' for hexadecimal).
class VCL_EXPORT TIntegerProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
};

// Enumerations and Booleans: one of the type's identifiers.
class VCL_EXPORT TEnumProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  void SetValue(const std::string& value) override;

 protected:
  std::vector<std::string> Identifiers() const;
};

// Sets: "[a,b]" typed, or one True/False row per element.
class VCL_EXPORT TSetProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  void GetProperties(const TGetPropEditProc& proc) override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
};

// Colours: a colour name from the list, or $BBGGRR / a decimal number.
class VCL_EXPORT TColorProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  void SetValue(const std::string& value) override;
};

// Cursors: a cursor name or a cursor number.
class VCL_EXPORT TCursorProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& proc) override;
  void SetValue(const std::string& value) override;
};

class VCL_EXPORT TStringProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  int GetEditLimit() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
};

// A component's name: one object at a time, checked by the component.
class VCL_EXPORT TComponentNameProperty : public TStringProperty {
 public:
  using TStringProperty::TStringProperty;
  TPropertyAttributes GetAttributes() override;
};

// Sub-objects (a font, a picture): "(TFont)", their own properties nested.
class VCL_EXPORT TClassProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  void GetProperties(const TGetPropEditProc& proc) override;
  std::string GetValue() override;
};

// Pictures: "(None)" or "(TBitmap 24 x 24)". The button loads a BMP file
// (Edit asks for one with the open-file dialog); an empty value empties the
// picture. Both assign through the property's setter where it has one.
class VCL_EXPORT TBitmapProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  void Edit() override;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& value) override;
  // Reads a BMP file into every inspected picture. Raises, changing
  // nothing, when the file cannot be read or holds no picture the framework
  // reads; the message names the file and the reason.
  void LoadFromFile(const std::string& fileName);
  // Assigns `picture` (null: an empty one) to every inspected object.
  void AssignPicture(const TBitmap* picture);
};

// Events: the bound method's name; the host writes no code, so read-only.
class VCL_EXPORT TMethodProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// ---- the design environment ----

struct VCL_EXPORT TPalettePage {
  std::string Name;
  std::vector<const TClassInfo*> Classes;
};

struct VCL_EXPORT TInstalledModule {
  std::string FileName;
  HMODULE Handle = nullptr;
  std::string Description;
  std::optional<TModuleVersion> Version;
  bool HasRegister = false;  // the module exports Register, and it was called
};

// Keeps what modules register and makes property editors for a selection.
// While an environment exists, the free functions RegisterComponents and
// RegisterPropertyEditor go to it (to the latest one made). Editors refer to
// their environment and to code in modules it loaded: free them first.
class VCL_EXPORT TDesignEnvironment {
 public:
  TDesignEnvironment();
  ~TDesignEnvironment();
  TDesignEnvironment(const TDesignEnvironment&) = delete;
  TDesignEnvironment& operator=(const TDesignEnvironment&) = delete;

  // The environment registrations go to; nullptr when there is none.
  static TDesignEnvironment* Active();

  void RegisterComponents(const std::string& page, const std::vector<const TClassInfo*>& classes);
  // `componentClass` null: any class; `propertyName` empty: any name;
  // otherwise names match without regard to letter case. Of the
  // registrations that match a property, the latest wins over the earlier,
  // and any of them over the framework's editor for the type kind.
  void RegisterPropertyEditor(const TPropertyType& propertyType, const TClassInfo* componentClass,
                              std::string_view propertyName, const TPropertyEditorClass& editor);

  // Loads a module with the module loader (it initialises itself) and calls
  // its exported Register, if any, once. Raises what the loader or Register
  // raises; a module whose Register failed is unloaded again.
  const TInstalledModule& InstallModule(const std::string& fileName);
  const std::vector<TInstalledModule>& Modules() const { return FModules; }

  const std::vector<TPalettePage>& Pages() const { return FPages; }
  const TPalettePage* FindPage(std::string_view name) const;
  // Loads the glyph of a palette class: the bitmap resource named as the
  // class in capitals, from the installed modules, the latest first. False
  // when none carries one.
  bool LoadGlyph(const TClassInfo& cls, TBitmap& bitmap) const;

  // The editor class for a property of a component class.
  const TPropertyEditorClass& EditorClassFor(const TClassInfo& componentClass,
                                             const TPropInfo& prop) const;
  // One initialised editor per published property that every object of
  // `selection` has (same name and type), in the first object's order. With
  // more than one object only editors with paMultiSelect remain.
  std::vector<std::unique_ptr<TPropertyEditor>> GetPropertyEditors(
      const std::vector<TPersistent*>& selection);

  // Called by editors after they changed the inspected objects.
  std::function<void()> OnModified;
  void Modified() {
    if (OnModified) OnModified();
  }

 private:
  struct TEditorRegistration {
    TPropertyType Type;
    const TClassInfo* ComponentClass;
    std::string PropertyName;
    const TPropertyEditorClass* Editor;
  };
  std::vector<TPalettePage> FPages;
  std::vector<TEditorRegistration> FEditors;
  std::vector<TInstalledModule> FModules;
  // Classes that only the palette made known to the form reader; they go
  // before their modules do.
  std::vector<const TClassInfo*> FRegisteredClasses;
  TDesignEnvironment* FPrevious = nullptr;
};

// What a module's Register calls. Raise Exception when no design
// environment exists: a program that loads a module to run it never has one.
VCL_EXPORT void RegisterComponents(const std::string& page,
                                   const std::vector<const TClassInfo*>& classes);
VCL_EXPORT void RegisterPropertyEditor(const TPropertyType& propertyType,
                                       const TClassInfo* componentClass,
                                       std::string_view propertyName,
                                       const TPropertyEditorClass& editor);

}  // namespace vcl

// Declares a module's Register entry point, found by name by the design
// environment. Use once per design-time module, at global scope.
#define VCL_DESIGN_REGISTER_ENTRY extern "C" VCL_EXPORT void Register()
