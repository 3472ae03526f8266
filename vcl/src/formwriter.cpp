// Writes components as a text form file: the stored published properties
// through the type information, then the owned components.

#include <fstream>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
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
    for (int i = 0; i < FRoot.ComponentCount(); ++i) {
      const TComponent* comp = FRoot.Components(i);
      // What a component makes for itself is made again when it is read.
      if (comp->IsSubComponent() || ContainerOf(*comp) != container) continue;
      TFormObject child = Describe(*comp);
      AddChildren(child, comp);
      obj.Children.push_back(std::move(child));
    }
  }

  const TComponent& FRoot;
};

}  // namespace

std::string WriteComponentToText(const TComponent& root) {
  return WriteTextForm(TFormWriter(root).Build());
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
