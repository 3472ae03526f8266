// Writes components as a text form file: the stored published properties
// through the type information, then the owned components.

#include <algorithm>
#include <fstream>
#include <unordered_map>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace vcl {

namespace {

// Sub-objects holding sub-objects are rare; a cycle would never end.
constexpr int kMaxSubObjectDepth = 16;

TFormValue Ident(std::string text) {
  TFormValue v;
  v.Kind = TFormValueKind::Identifier;
  v.Text = std::move(text);
  return v;
}

TFormValue Int(std::int64_t value) {
  TFormValue v;
  v.Kind = TFormValueKind::Integer;
  v.Integer = value;
  return v;
}

TFormValue Str(std::string text) {
  TFormValue v;
  v.Kind = TFormValueKind::String;
  v.Text = std::move(text);
  return v;
}

TFormValue EnumValue(const TPropInfo& info, std::int64_t ord) {
  std::string name = info.EnumType ? info.EnumType->NameOf(ord) : std::string();
  return name.empty() ? Int(ord) : Ident(std::move(name));
}

void Add(std::vector<TFormProperty>& out, std::string name, TFormValue value) {
  TFormProperty p;
  p.Name = std::move(name);
  p.Value = std::move(value);
  out.push_back(std::move(p));
}

// Value rules for a property without a recorded default: an ordinal or set
// always, a string when not empty, an event when assigned, a sub-object by its
// own stored properties.
void AddProperties(const TPersistent& obj, const std::string& prefix,
                   std::vector<TFormProperty>& out, int depth) {
  if (depth > kMaxSubObjectDepth) throw Exception("Sub-objects nested too deeply at " + prefix);
  for (const TPropInfo* info : obj.ClassInfo().Properties()) {
    if (!info->IsStored(obj)) continue;
    std::string name = prefix + info->Name;
    if (info->IsOrdinal()) {
      if (!info->GetOrd) continue;
      const std::int64_t v = info->GetOrd(obj);
      if (info->Default && *info->Default == v) continue;
      switch (info->Kind) {
        case TTypeKind::tkBoolean:
          Add(out, name, Ident(v != 0 ? "True" : "False"));
          break;
        case TTypeKind::tkEnumeration:
          Add(out, name, EnumValue(*info, v));
          break;
        case TTypeKind::tkSet: {
          TFormValue set;
          set.Kind = TFormValueKind::Set;
          for (int bit = 0; bit < 64; ++bit)
            if ((static_cast<std::uint64_t>(v) >> bit) & 1)
              set.Items.push_back(EnumValue(*info, bit));
          Add(out, name, std::move(set));
          break;
        }
        case TTypeKind::tkColor: {
          const std::optional<std::string> id = ColorToIdent(static_cast<TColor>(v));
          Add(out, name, id ? Ident(*id) : Int(static_cast<TColor>(v)));
          break;
        }
        case TTypeKind::tkCursor: {
          const std::optional<std::string> id = CursorToIdent(static_cast<TCursor>(v));
          Add(out, name, id ? Ident(*id) : Int(v));
          break;
        }
        default:
          Add(out, name, Int(v));
          break;
      }
    } else if (info->Kind == TTypeKind::tkString) {
      if (!info->GetStr) continue;
      std::string s = info->GetStr(obj);
      if (!s.empty()) Add(out, name, Str(std::move(s)));
    } else if (info->Kind == TTypeKind::tkEvent) {
      // A handler assigned in code has no method name and cannot be stored.
      if (!info->EventAssigned || !info->EventAssigned(obj)) continue;
      std::string method = info->EventMethodName ? info->EventMethodName(obj) : std::string();
      if (!method.empty()) Add(out, name, Ident(std::move(method)));
    } else if (info->Kind == TTypeKind::tkClass) {
      const TPersistent* sub = info->GetObject ? info->GetObject(obj) : nullptr;
      // A component held by reference belongs to its own owner's file.
      if (sub == nullptr || dynamic_cast<const TComponent*>(sub) != nullptr) continue;
      AddProperties(*sub, name + ".", out, depth + 1);
    }
  }
  if (const auto* list = dynamic_cast<const TStringList*>(&obj); list && list->Count() > 0) {
    TFormValue lines;
    lines.Kind = TFormValueKind::List;
    for (const std::string& s : list->Items()) lines.Items.push_back(Str(s));
    Add(out, prefix + "Strings", std::move(lines));
  }
  std::vector<TPersistent::TDefinedProperty> defined;
  // DefineProperties describes the object; the writer only asks HasData and Write.
  const_cast<TPersistent&>(obj).DefineProperties(defined);
  for (const auto& d : defined) {
    if (!d.Write || (d.HasData && !d.HasData())) continue;
    TFormValue bin;
    bin.Kind = TFormValueKind::Binary;
    bin.Bytes = d.Write();
    Add(out, prefix + d.Name, std::move(bin));
  }
}

class TFormWriter {
 public:
  explicit TFormWriter(const TComponent& root) : FRoot(root) {}

  TFormObject Build() {
    // Each owned component is placed under its container in one pass, so
    // that writing takes time in proportion to the components, not to their
    // square.
    for (int i = 0; i < FRoot.ComponentCount(); ++i) {
      const TComponent* comp = FRoot.Components(i);
      // What a component makes for itself is made again when it is read.
      if (!comp->IsSubComponent()) FChildren[ContainerOf(*comp)].push_back(comp);
    }
    TFormObject obj = Describe(FRoot);
    AddChildren(obj, &FRoot);
    return obj;
  }

 private:
  static TFormObject Describe(const TComponent& comp) {
    TFormObject obj;
    obj.Name = comp.Name();
    obj.ClassName = comp.ClassName();
    AddProperties(comp, "", obj.Properties, 0);
    return obj;
  }

  // Where an owned component goes: under its parent when that parent is in
  // the written tree, otherwise directly under the root.
  const TComponent* ContainerOf(const TComponent& comp) const {
    if (const auto* control = dynamic_cast<const TControl*>(&comp)) {
      const TWinControl* parent = control->Parent();
      if (parent != nullptr && parent != &FRoot && parent->Owner() == &FRoot) return parent;
    }
    return &FRoot;
  }

  void AddChildren(TFormObject& obj, const TComponent* container) {
    const auto it = FChildren.find(container);
    if (it == FChildren.end()) return;
    for (const TComponent* comp : it->second) {
      TFormObject child = Describe(*comp);
      AddChildren(child, comp);
      obj.Children.push_back(std::move(child));
    }
  }

  const TComponent& FRoot;
  std::unordered_map<const TComponent*, std::vector<const TComponent*>> FChildren;
};

// What the reader counts against its limits, counted as the parser counts
// it: objects, values (a property's value and each item inside one), the
// bytes of string values, and the nesting depth of objects and of the lists,
// sets and collections in their values.
struct TFormMeasure {
  std::int64_t Objects = 0;
  std::int64_t Values = 0;
  std::int64_t Text = 0;
  int Depth = 0;

  void Value(const TFormValue& v, int depth) {
    ++Values;
    if (v.Kind == TFormValueKind::String) Text += static_cast<std::int64_t>(v.Text.size());
    Depth = std::max(Depth, depth);
    const bool nests = v.Kind == TFormValueKind::Set || v.Kind == TFormValueKind::List ||
                       v.Kind == TFormValueKind::Collection;
    for (const TFormValue& item : v.Items) Value(item, depth + (nests ? 1 : 0));
    for (const TFormCollectionItem& item : v.CollectionItems)
      for (const TFormProperty& p : item.Properties) Value(p.Value, depth + 1);
    if (nests) Depth = std::max(Depth, depth + 1);
  }
  void Object(const TFormObject& obj, int depth) {
    ++Objects;
    Depth = std::max(Depth, depth);
    for (const TFormProperty& p : obj.Properties) Value(p.Value, depth);
    for (const TFormObject& child : obj.Children) Object(child, depth + 1);
  }
};

// A form that its reader would refuse is not written: the message says
// which limit it passes, and nothing is written.
[[noreturn]] void Refuse(const TComponent& root, const std::string& why) {
  const std::string name = root.Name().empty() ? root.ClassName() : root.Name();
  throw Exception("The form " + name + " cannot be written as a form file: " + why +
                  "; nothing was written");
}

void CheckReadable(const TComponent& root, const TFormObject& tree) {
  TFormMeasure m;
  m.Object(tree, 1);
  if (m.Objects > MaxFormComponents)
    Refuse(root, "it has " + std::to_string(m.Objects) + " components, more than the limit of " +
                     std::to_string(MaxFormComponents) + " in one form");
  if (m.Values > MaxFormValues)
    Refuse(root, "it has " + std::to_string(m.Values) +
                     " property values, more than the limit of " + std::to_string(MaxFormValues) +
                     " in one form");
  if (m.Text > MaxFormText)
    Refuse(root, "it holds " + std::to_string(m.Text) + " bytes of text, more than the limit of " +
                     std::to_string(MaxFormText) + " in one form");
  if (m.Depth > MaxFormNesting)
    Refuse(root, "it nests " + std::to_string(m.Depth) + " levels deep, more than the limit of " +
                     std::to_string(MaxFormNesting));
}

}  // namespace

std::string WriteComponentToText(const TComponent& root) {
  const TFormObject tree = TFormWriter(root).Build();
  CheckReadable(root, tree);
  std::string text = WriteTextForm(tree);
  if (text.size() > MaxFormFileSize)
    Refuse(root, "its text would take " + std::to_string(text.size()) +
                     " bytes, more than the limit of " + std::to_string(MaxFormFileSize) +
                     " bytes for a form file");
  return text;
}

void WriteComponentToFile(const TComponent& root, const std::string& path) {
  const std::string text = WriteComponentToText(root);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Exception("Cannot create form file " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw Exception("Cannot write form file " + path);
}

}  // namespace vcl
