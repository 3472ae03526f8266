// Builds components from a text form file through the class registry and the
// published-property type information.

#include <algorithm>
#include <limits>
#include <new>

#include "textform/ascii.h"
#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace vcl {

namespace {

// Every reading error ends here, carrying the form-text position it is reported at.
[[noreturn]] void FailAt(int line, int column, const std::string& what) {
  throw EFormError(line, column, what);
}

// Used in error messages; only identifiers and integers show their own value.
std::string DescribeValue(const TFormValue& v) {
  switch (v.Kind) {
    case TFormValueKind::Identifier:
      return "identifier '" + v.Text + "'";
    case TFormValueKind::String:
      return "string constant";
    case TFormValueKind::Integer:
      return "integer " + std::to_string(v.Integer);
    case TFormValueKind::Float:
      return "floating-point number";
    case TFormValueKind::Set:
      return "set";
    case TFormValueKind::List:
      return "list";
    case TFormValueKind::Collection:
      return "collection";
    case TFormValueKind::Binary:
      return "binary data";
  }
  return "value";
}

// One reader serves one read. It keeps the root, the components it constructed so they can be
// freed on failure, the (component, object) pairs in read order for the Loaded calls, and a
// component count for the size limit.
class TFormReader {
 public:
  explicit TFormReader(TComponent& root) : FRoot(root) {}

  // Components constructed by this read, in order of construction.
  std::vector<TComponent*>& Created() { return FCreated; }

  void ReadComponent(TComponent& comp, const TFormObject& obj, TComponent* container) {
    // Marked as loading before any property is set; the mark is cleared by Loaded in CallLoaded,
    // or by EndLoading in AbandonLoading after a failure.
    comp.BeginLoading();
    // Recorded before its children are read, so FRead lists each parent ahead of its children.
    FRead.push_back({&comp, &obj});
    if (!obj.Name.empty() && comp.Name() != obj.Name) {
      try {
        comp.setName(obj.Name);
      } catch (const EFormError&) {
        // An error already placed in the form text passes through unchanged; any other Exception
        // is reported at the name's position.
        throw;
      } catch (const Exception& e) {
        FailAt(obj.NameLine, obj.NameColumn, e.Message());
      }
    }
    if (auto* control = dynamic_cast<TControl*>(&comp)) {
      // The parent is set before properties are read, so setters that depend on the parent already
      // see it.
      if (TWinControl* parent = HolderFor(container)) {
        if (control->Parent() != parent) control->setParent(parent);
      }
    }
    for (const TFormProperty& p : obj.Properties) SetProperty(comp, p);
    for (const TFormObject& child : obj.Children) ReadChild(child, comp);
  }

  void CallLoaded() {
    // Each component's Loaded runs once, in the order read; one that raises
    // still gets reported at the object it came from.
    for (FLoadedCount = 0; FLoadedCount < FRead.size(); ++FLoadedCount) {
      const auto& [comp, obj] = FRead[FLoadedCount];
      try {
        comp->Loaded();
      } catch (const EFormError&) {
        throw;
      } catch (const Exception& e) {
        // Advanced past the failing component before throwing, so that AbandonLoading skips it as
        // well as every component whose Loaded has already run.
        ++FLoadedCount;
        FailAt(obj->Line, obj->Column, e.Message());
      }
    }
  }

  // After a failure: components that survive lose their loading mark.
  void AbandonLoading() {
    // Starts after the components whose Loaded ran; components in FCreated are skipped too,
    // because they are about to be deleted.
    for (std::size_t i = FLoadedCount; i < FRead.size(); ++i) {
      TComponent* c = FRead[i].first;
      if (std::find(FCreated.begin(), FCreated.end(), c) == FCreated.end())
        c->EndLoading();  // it survives the failed read: no Loaded for it
    }
  }

 private:
  // The control that holds a control read inside `container`. A control
  // written inside one that holds no controls (a link, a dialog) sits on the
  // nearest one that does, the root at last: that is where the writer writes
  // it, so that a form read back is the form that was read.
  TWinControl* HolderFor(TComponent* container) const {
    // The root is read with no container, so its parent is never changed.
    if (container == nullptr) return nullptr;
    for (TComponent* c = container; c != nullptr;) {
      if (auto* holder = dynamic_cast<TWinControl*>(c)) return holder;
      auto* control = dynamic_cast<TControl*>(c);
      c = control != nullptr ? control->Parent() : nullptr;
    }
    return dynamic_cast<TWinControl*>(&FRoot);
  }

  void ReadChild(const TFormObject& obj, TComponent& container) {
    // The count starts at 1 for the root, so a form holds at most MaxFormComponents components,
    // the root included.
    if (++FComponentCount > MaxFormComponents)
      FailAt(obj.ClassLine, obj.ClassColumn,
             "more than " + std::to_string(MaxFormComponents) + " components in one form");
    TComponent* comp = nullptr;
    // If no component of that name is found, the object falls through and is constructed from its
    // class name like any other.
    if (obj.Kind == TFormObjectKind::Inherited && !obj.Name.empty()) {
      // The ancestor's file created it already; this one only adds properties.
      comp = FRoot.FindComponent(obj.Name);
    }
    if (comp == nullptr) {
      const TClassInfo* cls = FindClass(obj.ClassName);
      if (cls == nullptr) FailAt(obj.ClassLine, obj.ClassColumn, "unknown class " + obj.ClassName);
      if (cls->Factory() == nullptr)
        FailAt(obj.ClassLine, obj.ClassColumn, "class " + cls->Name() + " cannot be constructed");
      try {
        // Every constructed component is owned by the root, whatever container it is written in.
        comp = cls->CreateInstance(&FRoot);
      } catch (const Exception& e) {
        FailAt(obj.ClassLine, obj.ClassColumn, e.Message());
      }
      // Recorded before its own properties are read, so a failure inside it still frees it.
      FCreated.push_back(comp);
    }
    ReadComponent(*comp, obj, &container);
  }

  // A dotted name walks through sub-objects: for "Font.Color", Font is found on the component and
  // its EditObject gives the font, where Color is then set. A sub-object that is itself a
  // component is refused, so a path cannot reach into another component.
  void SetProperty(TComponent& comp, const TFormProperty& p) {
    TPersistent* target = &comp;
    std::string_view rest = p.Name;
    for (int depth = 0;; ++depth) {
      const std::size_t dot = rest.find('.');
      const std::string_view part = rest.substr(0, dot);
      const bool last = dot == std::string_view::npos;
      const TPropInfo* info = target->ClassInfo().FindProperty(part);
      if (info != nullptr && !last) {
        TPersistent* sub = nullptr;
        if (info->Kind == TTypeKind::tkClass && info->EditObject) sub = info->EditObject(*target);
        if (sub == nullptr || dynamic_cast<TComponent*>(sub) != nullptr)
          FailAt(p.Line, p.Column,
                 "property '" + std::string(part) + "' of " + target->ClassName() +
                     " has no sub-properties");
        target = sub;
        rest = rest.substr(dot + 1);
        continue;
      }
      if (info != nullptr) {
        AssignValue(*target, *info, p);
        return;
      }
      // Only the last part of a path may name a defined property; an unknown middle part fails at
      // once.
      if (last && ReadDefinedProperty(*target, part, p)) return;
      FailAt(p.Line, p.Column,
             "unknown property '" + p.Name + "' (" + target->ClassName() + " has no '" +
                 std::string(part) + "')");
    }
  }

  // Properties outside the type information: pictures' binary data and a
  // string list's lines.
  bool ReadDefinedProperty(TPersistent& target, std::string_view name, const TFormProperty& p) {
    const TFormValue& v = p.Value;
    std::vector<TPersistent::TDefinedProperty> defined;
    target.DefineProperties(defined);
    for (const auto& d : defined) {
      // The first defined property with a matching name and a reader takes the value, which must
      // be binary data.
      if (!detail::SameAsciiText(d.Name, name) || !d.Read) continue;
      if (v.Kind != TFormValueKind::Binary)
        FailAt(v.Line, v.Column,
               "binary data expected for '" + p.Name + "' but " + DescribeValue(v) + " found");
      Guarded(p, [&] { d.Read(v.Bytes); });
      return true;
    }
    if (auto* list = dynamic_cast<TStringList*>(&target);
        list && detail::SameAsciiText(name, "Strings")) {
      if (v.Kind != TFormValueKind::List)
        FailAt(v.Line, v.Column,
               "list expected for '" + p.Name + "' but " + DescribeValue(v) + " found");
      // Every item is checked before the list is cleared, so a bad item leaves the list's old
      // lines in place.
      for (const TFormValue& item : v.Items)
        if (item.Kind != TFormValueKind::String)
          FailAt(
              item.Line, item.Column,
              "string constant expected but " + DescribeValue(item) + " found in '" + p.Name + "'");
      Guarded(p, [&] {
        list->Clear();
        for (const TFormValue& item : v.Items) list->Add(item.Text);
      });
      return true;
    }
    return false;
  }

  // Setters may raise; the error is reported at the value.
  template <class F>
  void Guarded(const TFormProperty& p, F&& f) {
    // Only Exception and its subclasses are wrapped; other exceptions propagate unchanged.
    try {
      f();
    } catch (const EFormError&) {
      throw;
    } catch (const Exception& e) {
      FailAt(p.Value.Line, p.Value.Column, "cannot set '" + p.Name + "': " + e.Message());
    }
  }

  [[noreturn]] void WrongType(const TFormProperty& p, const std::string& expected) {
    FailAt(p.Value.Line, p.Value.Column,
           expected + " expected for '" + p.Name + "' but " + DescribeValue(p.Value) + " found");
  }

  // Both bounds are inclusive.
  std::int64_t Ranged(const TFormProperty& p, const TPropInfo& info, std::int64_t lo,
                      std::int64_t hi) {
    const std::int64_t v = p.Value.Integer;
    if (v < lo || v > hi)
      FailAt(p.Value.Line, p.Value.Column,
             "integer " + std::to_string(v) + " out of range for '" + p.Name + "' (" +
                 info.TypeName + ")");
    return v;
  }

  std::int64_t EnumOrdinal(const TFormProperty& p, const TFormValue& v, const TPropInfo& info) {
    if (v.Kind != TFormValueKind::Identifier) WrongType(p, info.TypeName + " identifier");
    std::optional<std::int64_t> ord;
    // With no enum type attached, every identifier is unknown, and the message names the
    // property's type name instead.
    if (info.EnumType != nullptr) ord = info.EnumType->ValueOf(v.Text);
    if (!ord)
      FailAt(v.Line, v.Column,
             "unknown identifier '" + v.Text + "' for '" + p.Name + "' (" +
                 (info.EnumType ? info.EnumType->Name : info.TypeName) + ")");
    return *ord;
  }

  // Ordinal kinds compute ord and share the single SetOrd call at the end; strings and events set
  // their value and return; object properties always fail.
  void AssignValue(TPersistent& target, const TPropInfo& info, const TFormProperty& p) {
    const TFormValue& v = p.Value;
    const bool isInt = v.Kind == TFormValueKind::Integer;
    const bool isIdent = v.Kind == TFormValueKind::Identifier;
    std::int64_t ord = 0;
    switch (info.Kind) {
      case TTypeKind::tkInteger:
        if (!isInt) WrongType(p, "integer");
        // Without a declared range, any 32-bit signed value is accepted.
        ord = info.Range ? Ranged(p, info, info.Range->first, info.Range->second)
                         : Ranged(p, info, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
        break;
      case TTypeKind::tkBoolean:
        if (isIdent && detail::SameAsciiText(v.Text, "True"))
          ord = 1;
        else if (isIdent && detail::SameAsciiText(v.Text, "False"))
          ord = 0;
        else
          WrongType(p, "True or False");
        break;
      case TTypeKind::tkEnumeration:
        ord = EnumOrdinal(p, v, info);
        break;
      case TTypeKind::tkSet:
        if (v.Kind != TFormValueKind::Set) WrongType(p, "set");
        // Each element's ordinal becomes one bit: elements with ordinals 0 and 2 give 5. A
        // repeated element sets the same bit again, and an empty set gives 0.
        for (const TFormValue& item : v.Items) {
          const std::int64_t bit = EnumOrdinal(p, item, info);
          if (bit < 0 || bit >= 64)
            FailAt(item.Line, item.Column, "set element '" + item.Text + "' out of range");
          ord |= std::int64_t{1} << bit;
        }
        break;
      case TTypeKind::tkColor:
        if (isIdent) {
          const std::optional<TColor> c = IdentToColor(v.Text);
          if (!c)
            FailAt(v.Line, v.Column,
                   "unknown identifier '" + v.Text + "' for '" + p.Name + "' (TColor)");
          ord = *c;
        } else if (isInt) {
          // Colours are 32 bits; $80000005 and -2147483643 are the same one.
          ord = static_cast<std::int32_t>(
              static_cast<std::uint32_t>(Ranged(p, info, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::uint32_t>::max())));
        } else {
          WrongType(p, "colour");
        }
        break;
      case TTypeKind::tkCursor:
        if (isIdent) {
          const std::optional<TCursor> c = IdentToCursor(v.Text);
          if (!c)
            FailAt(v.Line, v.Column,
                   "unknown identifier '" + v.Text + "' for '" + p.Name + "' (TCursor)");
          ord = *c;
        } else if (isInt) {
          // Integers are accepted within TCursor's own numeric limits.
          ord = Ranged(p, info, std::numeric_limits<TCursor>::min(),
                       std::numeric_limits<TCursor>::max());
        } else {
          WrongType(p, "cursor");
        }
        break;
      case TTypeKind::tkString:
        if (v.Kind != TFormValueKind::String) WrongType(p, "string constant");
        // The type is checked before writability, so a wrong value is reported even for a
        // read-only property.
        if (!info.SetStr) FailAt(p.Line, p.Column, "property '" + p.Name + "' is read-only");
        Guarded(p, [&] { info.SetStr(target, v.Text); });
        return;
      case TTypeKind::tkEvent: {
        if (!isIdent) WrongType(p, "method name");
        // Handlers are looked up on the root and bound to it; the method's signature must equal
        // the event's.
        const TMethodEntry* m = FRoot.MethodAddress(v.Text);
        if (m == nullptr)
          FailAt(
              v.Line, v.Column,
              "unknown method '" + v.Text + "' for event '" + p.Name + "' in " + FRoot.ClassName());
        if (m->Signature != info.EventSignature)
          FailAt(v.Line, v.Column,
                 "method '" + v.Text + "' does not match event '" + p.Name + "' (" + info.TypeName +
                     ")");
        if (!info.SetEvent) FailAt(p.Line, p.Column, "property '" + p.Name + "' is read-only");
        Guarded(p, [&] { info.SetEvent(target, m->Bind(&FRoot)); });
        return;
      }
      case TTypeKind::tkClass:
        // FailAt does not return, so this case never reaches SetOrd.
        FailAt(v.Line, v.Column,
               "cannot assign " + DescribeValue(v) + " to object property '" + p.Name + "'");
    }
    // Reached for the integer, boolean, enumeration, set, colour and cursor kinds.
    if (!info.SetOrd) FailAt(p.Line, p.Column, "property '" + p.Name + "' is read-only");
    Guarded(p, [&] { info.SetOrd(target, ord); });
  }

  TComponent& FRoot;
  std::vector<TComponent*> FCreated;
  std::vector<std::pair<TComponent*, const TFormObject*>> FRead;
  std::size_t FLoadedCount = 0;
  int FComponentCount = 1;  // the root
};

// Frees what the read constructed, newest first, so that no component outlives
// a container it was placed in.
void DestroyCreated(std::vector<TComponent*>& created) noexcept {
  while (!created.empty()) {
    // In ReadComponentTree the root is the first entry, so it is deleted last.
    delete created.back();
    created.pop_back();
  }
}

[[noreturn]] void TooLarge(const std::string& what) {
  throw Exception(what + " is larger than the limit of " + std::to_string(MaxFormFileSize) +
                  " bytes for a form file");
}

void CheckFormSize(std::string_view text) {
  // Checked before parsing, so oversized text is rejected without being parsed.
  if (text.size() > MaxFormFileSize)
    TooLarge("The form text of " + std::to_string(text.size()) + " bytes");
}

// Allocation failures anywhere in a read are reported as what they are.
template <class F>
auto ReportingOutOfMemory(F&& read) {
  // Only std::bad_alloc is translated; every other exception passes through as it is.
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while reading a form");
  }
}

// Builds a new root from the class name in the text, owned by owner. On any failure, everything
// this read constructed, the root included, is deleted and the exception is rethrown.
TComponent* ReadComponentTree(std::string_view text, TComponent* owner) {
  CheckFormSize(text);
  const TFormObject tree = ParseTextForm(text);
  const TClassInfo* cls = FindClass(tree.ClassName);
  if (cls == nullptr) FailAt(tree.ClassLine, tree.ClassColumn, "unknown class " + tree.ClassName);
  if (cls->Factory() == nullptr)
    FailAt(tree.ClassLine, tree.ClassColumn, "class " + cls->Name() + " cannot be constructed");
  TComponent* root = nullptr;
  try {
    root = cls->CreateInstance(owner);
  } catch (const Exception& e) {
    FailAt(tree.ClassLine, tree.ClassColumn, e.Message());
  }
  TFormReader reader(*root);
  // The root goes into Created so that a failed read frees it too.
  reader.Created().push_back(root);
  try {
    reader.ReadComponent(*root, tree, nullptr);
    reader.CallLoaded();
  } catch (...) {
    DestroyCreated(reader.Created());
    throw;
  }
  return root;
}

// Reads into an existing root; the text's class must be the root's class or one of its ancestors.
// The root itself survives a failure.
void ReadRootTree(TComponent& root, std::string_view text) {
  CheckFormSize(text);
  const TFormObject tree = ParseTextForm(text);
  bool matches = false;
  for (const TClassInfo* c = &root.ClassInfo(); c != nullptr && !matches; c = c->Parent())
    matches = detail::SameAsciiText(c->Name(), tree.ClassName);
  if (!matches)
    FailAt(tree.ClassLine, tree.ClassColumn,
           "class " + tree.ClassName + " does not match the root's class " + root.ClassName());
  TFormReader reader(root);
  try {
    reader.ReadComponent(root, tree, nullptr);
    reader.CallLoaded();
  } catch (...) {
    // Must run before DestroyCreated: it searches FCreated to skip doomed components, and
    // DestroyCreated empties that list, which would leave deleted components to be sent
    // EndLoading.
    reader.AbandonLoading();
    DestroyCreated(reader.Created());
    throw;
  }
}

}  // namespace

TComponent* ReadComponentFromText(std::string_view text, TComponent* owner) {
  return ReportingOutOfMemory([&] { return ReadComponentTree(text, owner); });
}

void ReadRootFromText(TComponent& root, std::string_view text) {
  ReportingOutOfMemory([&] { ReadRootTree(root, text); });
}

TComponent* ReadComponentFromFile(const std::string& path, TComponent* owner) {
  // Reading the file is guarded here; the read of the text is guarded again inside
  // ReadComponentFromText.
  return ReadComponentFromText(ReportingOutOfMemory([&] { return ReadFormText(path); }), owner);
}

void ReadRootFromFile(TComponent& root, const std::string& path) {
  ReadRootFromText(root, ReportingOutOfMemory([&] { return ReadFormText(path); }));
}

}  // namespace vcl
