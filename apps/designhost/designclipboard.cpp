// Cut, copy and paste of components as their form-file text, on the
// system clipboard: a person can paste them into a text editor, change
// them there and paste them back, as classic form designers allow.

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "formdesigner.h"
#include "vcl/clipbrd.h"
#include "vcl/sysutils.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace designhost {

namespace {

const vcl::TFormObject* FindObject(const vcl::TFormObject& tree, std::string_view name) {
  for (const vcl::TFormObject& child : tree.Children) {
    if (vcl::SameTextFolded(child.Name, name)) return &child;
    if (const vcl::TFormObject* found = FindObject(child, name)) return found;
  }
  return nullptr;
}

vcl::TFormProperty* FindProperty(vcl::TFormObject& obj, std::string_view name) {
  for (vcl::TFormProperty& p : obj.Properties)
    if (vcl::SameTextFolded(p.Name, name) && p.Value.Kind == vcl::TFormValueKind::Integer)
      return &p;
  return nullptr;
}

}  // namespace

std::string TFormDesigner::SelectionText() const {
  std::vector<vcl::TComponent*> chosen;
  for (vcl::TPersistent* p : FSelection) {
    auto* c = dynamic_cast<vcl::TComponent*>(p);
    if (c == nullptr || c == FForm.get() || c->Owner() != FForm.get()) continue;
    chosen.push_back(c);
  }
  if (chosen.empty()) return {};
  // What stands on a chosen container goes with it, once.
  auto carried = [&](vcl::TComponent* c) {
    auto* control = dynamic_cast<vcl::TControl*>(c);
    for (vcl::TControl* p = control != nullptr ? control->Parent() : nullptr; p != nullptr;
         p = p->Parent())
      if (std::find(chosen.begin(), chosen.end(), p) != chosen.end()) return true;
    return false;
  };
  const vcl::TFormObject tree = vcl::ParseTextForm(vcl::WriteComponentToText(*FForm));
  std::string text;
  // In the order of the form file, whatever order they were selected in.
  for (int i = 0; i < FForm->ComponentCount(); ++i) {
    vcl::TComponent* c = FForm->Components(i);
    if (std::find(chosen.begin(), chosen.end(), c) == chosen.end() || carried(c)) continue;
    if (const vcl::TFormObject* obj = FindObject(tree, c->Name())) text += vcl::WriteTextForm(*obj);
  }
  return text;
}

void TFormDesigner::CopySelection() {
  const std::string text = SelectionText();
  if (!text.empty()) vcl::Clipboard()->setAsText(text);
}

void TFormDesigner::CutSelection() {
  const std::string text = SelectionText();
  if (text.empty()) return;
  vcl::Clipboard()->setAsText(text);
  TChangeScope change(*this, "Cut");
  DeleteSelection();
}

int TFormDesigner::Paste() {
  return PasteText(vcl::Clipboard()->AsText());
}

int TFormDesigner::PasteText(const std::string& text) {
  // The text holds objects one after another: read them as children of a
  // form of their own.
  static constexpr const char* kHead = "object Clipboard: TForm\n";
  vcl::TFormObject holder;
  try {
    holder = vcl::ParseTextForm(kHead + text + "\nend\n");
  } catch (const vcl::EFormError& e) {
    throw vcl::Exception("The clipboard holds no components: line " + std::to_string(e.Line() - 1) +
                         ", column " + std::to_string(e.Column()) + ": " + e.What());
  }
  if (holder.Children.empty() || !holder.Properties.empty())
    throw vcl::Exception("The clipboard holds no components");

  // Known classes only, and names the form has free.
  std::unordered_set<std::string> taken;
  std::function<void(vcl::TFormObject&)> prepare = [&](vcl::TFormObject& obj) {
    const vcl::TClassInfo* cls = vcl::FindClass(obj.ClassName);
    if (cls == nullptr || cls->Factory() == nullptr)
      throw vcl::Exception("The clipboard holds a " + obj.ClassName +
                           ", which no installed module provides");
    if (obj.Kind != vcl::TFormObjectKind::Object)
      throw vcl::Exception("The clipboard holds an inherited " + obj.ClassName +
                           ", which has no place on this form");
    auto free = [&](const std::string& name) {
      return !name.empty() && FForm->FindComponent(name) == nullptr &&
             !vcl::SameTextFolded(FForm->Name(), name) && taken.count(vcl::FoldCase(name)) == 0;
    };
    if (!free(obj.Name)) {
      std::string base = cls->Name();
      if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
      int n = 1;
      while (!free(base + std::to_string(n))) ++n;
      obj.Name = base + std::to_string(n);
    }
    taken.insert(vcl::FoldCase(obj.Name));
    for (vcl::TFormObject& child : obj.Children) prepare(child);
  };
  for (vcl::TFormObject& obj : holder.Children) prepare(obj);

  // Onto the selected container, or beside the selected control.
  vcl::TWinControl* parent = FForm.get();
  if (auto* c = dynamic_cast<vcl::TControl*>(FSelection.front());
      c != nullptr && c != FForm.get()) {
    auto* win = dynamic_cast<vcl::TWinControl*>(c);
    parent = win != nullptr && win->ControlStyle().Contains(vcl::csAcceptsControls)
                 ? win
                 : (c->Parent() != nullptr ? c->Parent() : FForm.get());
  }
  // A copy pasted where its original lies would hide behind it.
  for (vcl::TFormObject& obj : holder.Children) {
    vcl::TFormProperty* left = FindProperty(obj, "Left");
    vcl::TFormProperty* top = FindProperty(obj, "Top");
    if (left == nullptr || top == nullptr) continue;
    for (bool moved = true; moved;) {
      moved = false;
      for (int i = 0; i < parent->ControlCount(); ++i) {
        const vcl::TControl* other = parent->Controls(i);
        if (other->Left() == left->Value.Integer && other->Top() == top->Value.Integer) {
          left->Value.Integer += FGridSize;
          top->Value.Integer += FGridSize;
          moved = true;
        }
      }
    }
  }

  // The containers from the form down to the parent are named as
  // inherited: the reader finds them instead of making them.
  std::vector<vcl::TControl*> chain;
  for (vcl::TControl* c = parent; c != nullptr && c != FForm.get(); c = c->Parent())
    chain.push_back(c);
  vcl::TFormObject root;
  root.Name = FForm->Name();
  root.ClassName = FForm->ClassName();
  vcl::TFormObject* at = &root;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    vcl::TFormObject link;
    link.Kind = vcl::TFormObjectKind::Inherited;
    link.Name = (*it)->Name();
    link.ClassName = (*it)->ClassName();
    at->Children.push_back(std::move(link));
    at = &at->Children.back();
  }
  std::vector<std::string> names;
  for (vcl::TFormObject& obj : holder.Children) {
    names.push_back(obj.Name);
    at->Children.push_back(std::move(obj));
  }
  {
    TChangeScope change(*this, names.size() == 1 ? "Paste " + names.front() : "Paste");
    try {
      vcl::ReadRootFromText(*FForm, vcl::WriteTextForm(root));
    } catch (const vcl::EFormError& e) {
      // Its position is in a text of our making; the reason is the point.
      throw vcl::Exception("Cannot paste the components: " + e.What());
    }
    InvalidateMarks();
    SelectNames(names);
  }
  return static_cast<int>(names.size());
}

}  // namespace designhost
