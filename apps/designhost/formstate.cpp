/*
 * Takes snapshots of the designed form and brings them back. Take writes the form as text, parses
 * it, and splits the tree into the form's own block plus one shallow block per component, in
 * preorder and keyed by case-folded name. Entries equal to those of the previous snapshot are
 * shared with it through shared pointers. Restore compares the target snapshot with a fresh one of
 * the live form and frees the components that differ. It then resets the form's own properties,
 * reads the missing components in one text, and restores the order of components and of each
 * parent's controls.
 */
#include "formstate.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "vcl/forms.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace designhost {

namespace {

// An object without its children.
vcl::TFormObject Shallow(const vcl::TFormObject& obj) {
  vcl::TFormObject copy;
  copy.Kind = obj.Kind;
  copy.Name = obj.Name;
  copy.ClassName = obj.ClassName;
  copy.Index = obj.Index;
  copy.Properties = obj.Properties;
  return copy;
}

// What a form file leaves out of a property is its default: sets the
// properties `present` does not list back to that, where the object stores
// them at all (a font that follows its parent's is not the form's to reset).
void ResetAbsent(vcl::TPersistent& obj, const std::string& prefix,
                 const std::unordered_set<std::string>& present, int depth) {
  // Only stored properties are touched. A class property is followed into its sub-object, which is
  // reset under a dotted prefix such as "Font.".
  for (const vcl::TPropInfo* info : obj.ClassInfo().Properties()) {
    if (!info->IsStored(obj)) continue;
    const std::string path = prefix + info->Name;
    if (info->Kind == vcl::TTypeKind::tkClass) {
      // Only an object that is there: asking to change one may make it.
      const bool there = info->GetObject && info->GetObject(obj) != nullptr;
      vcl::TPersistent* sub = there && info->EditObject ? info->EditObject(obj) : nullptr;
      // A component-valued property refers to another component rather than a sub-object, so it is
      // not reset here. The depth bound stops the recursion after eight levels of nesting.
      if (sub != nullptr && dynamic_cast<vcl::TComponent*>(sub) == nullptr && depth < 8)
        ResetAbsent(*sub, path + ".", present, depth + 1);
      continue;
    }
    // `present` holds the case-folded dotted names read from the root text, so "Font.Color"
    // matches "font.color".
    if (present.count(vcl::FoldCase(path)) != 0) continue;
    if (info->IsOrdinal()) {
      // An ordinal property is written only when it declares a default and differs from it;
      // without a default it keeps its value.
      if (info->Default && info->GetOrd && info->SetOrd && info->GetOrd(obj) != *info->Default)
        info->SetOrd(obj, *info->Default);
    } else if (info->Kind == vcl::TTypeKind::tkString) {
      if (info->GetStr && info->SetStr && !info->GetStr(obj).empty()) info->SetStr(obj, "");
    }
  }
}

// Reading the root text sets only the properties it lists. ResetAbsent then returns the others to
// their defaults. For example, a live Caption "X" becomes empty when the restored text has no
// Caption.
void ApplyRoot(vcl::TForm& form, const std::string& rootText) {
  vcl::ReadRootFromText(form, rootText);
  std::unordered_set<std::string> present;
  for (const vcl::TFormProperty& p : vcl::ParseTextForm(rootText).Properties)
    present.insert(vcl::FoldCase(p.Name));
  ResetAbsent(form, "", present, 0);
}

// The component a form file lists `c` under; nullptr: the form.
vcl::TComponent* ContainerOf(const vcl::TForm& form, const vcl::TComponent& c) {
  const auto* control = dynamic_cast<const vcl::TControl*>(&c);
  if (control == nullptr) return nullptr;
  vcl::TWinControl* parent = control->Parent();
  // Non-controls, and controls that stand on the form or on a parent the form does not own, are
  // listed directly under the form.
  return parent != nullptr && parent != &form && parent->Owner() == &form ? parent : nullptr;
}

// Reads the components of `made` (in the order of the state) into the form
// at once, each under its parent: one that exists already is named in the
// text as inherited, so that the reader finds it instead of making it.
void MakeComponents(vcl::TForm& form, const std::vector<const TComponentState*>& made) {
  struct TNode {
    vcl::TFormObject Object;
    std::vector<std::unique_ptr<TNode>> Children;
  };
  TNode root;
  root.Object.Name = form.Name();
  root.Object.ClassName = form.ClassName();
  std::unordered_map<std::string, TNode*> nodes;
  // A container that is kept rather than remade gets an Inherited node, and so do its own
  // containers up to the form. The nodes are memoised by folded name, so each one appears once in
  // the text.
  std::function<TNode*(vcl::TComponent*)> nodeOfExisting = [&](vcl::TComponent* c) -> TNode* {
    if (c == nullptr) return &root;
    const std::string key = vcl::FoldCase(c->Name());
    if (auto it = nodes.find(key); it != nodes.end()) return it->second;
    TNode* parent = nodeOfExisting(ContainerOf(form, *c));
    auto node = std::make_unique<TNode>();
    node->Object.Kind = vcl::TFormObjectKind::Inherited;
    node->Object.Name = c->Name();
    node->Object.ClassName = c->ClassName();
    TNode* raw = node.get();
    parent->Children.push_back(std::move(node));
    nodes[key] = raw;
    return raw;
  };
  for (const TComponentState* state : made) {
    TNode* parent = &root;
    if (!state->Parent.empty()) {
      auto it = nodes.find(state->Parent);
      // Made components come in state order, parents first, so a parent that is being made is
      // already in `nodes`. A parent the form cannot find resolves to the root.
      parent = it != nodes.end() ? it->second : nodeOfExisting(form.FindComponent(state->Parent));
    }
    auto node = std::make_unique<TNode>();
    node->Object = vcl::ParseTextForm(state->Text);
    nodes[state->Key] = node.get();
    parent->Children.push_back(std::move(node));
  }
  // Each node's object is moved out, so the tree is built only once.
  std::function<vcl::TFormObject(TNode&)> build = [&](TNode& n) {
    vcl::TFormObject obj = std::move(n.Object);
    for (auto& child : n.Children) obj.Children.push_back(build(*child));
    return obj;
  };
  vcl::ReadRootFromText(form, vcl::WriteTextForm(build(root)));
}

}  // namespace

TFormState TFormState::Take(const vcl::TForm& form, const TFormState* previous) {
  // The snapshot comes from a round trip of writing and then parsing, so it holds exactly what the
  // form file would hold.
  const vcl::TFormObject tree = vcl::ParseTextForm(vcl::WriteComponentToText(form));
  TFormState state;
  std::string rootText = vcl::WriteTextForm(Shallow(tree));
  // Sharing the root pointer when its text is unchanged lets operator== compare pointers before
  // comparing text.
  state.FRoot = previous != nullptr && *previous->FRoot == rootText
                    ? previous->FRoot
                    : std::make_shared<const std::string>(std::move(rootText));
  std::unordered_map<std::string, const std::shared_ptr<const TComponentState>*> known;
  if (previous != nullptr)
    for (const auto& c : previous->FComponents) known[c->Key] = &c;
  std::function<void(const vcl::TFormObject&, const std::string&)> add =
      [&](const vcl::TFormObject& parent, const std::string& parentKey) {
        for (const vcl::TFormObject& obj : parent.Children) {
          TComponentState entry;
          entry.Name = obj.Name;
          entry.Key = vcl::FoldCase(obj.Name);
          entry.Parent = parentKey;
          entry.Text = vcl::WriteTextForm(Shallow(obj));
          auto it = known.find(entry.Key);
          if (it != known.end() && **it->second == entry)
            state.FComponents.push_back(*it->second);
          else
            state.FComponents.push_back(std::make_shared<const TComponentState>(std::move(entry)));
          // The children are listed right after their parent, under the parent's key, which gives
          // the preorder that Restore relies on.
          add(obj, state.FComponents.back()->Key);
        }
      };
  add(tree, {});
  return state;
}

bool TFormState::operator==(const TFormState& other) const {
  if (FComponents.size() != other.FComponents.size()) return false;
  if (FRoot != other.FRoot && *FRoot != *other.FRoot) return false;
  for (std::size_t i = 0; i < FComponents.size(); ++i)
    if (FComponents[i] != other.FComponents[i] && !(*FComponents[i] == *other.FComponents[i]))
      return false;
  return true;
}

void TFormState::Restore(vcl::TForm& form) const {
  const TFormState live = Take(form);
  std::unordered_map<std::string, const TComponentState*> wanted;
  for (const auto& c : FComponents) wanted[c->Key] = c.get();
  // Made again: what differs, and everything listed under it.
  std::unordered_set<std::string> remake;
  std::unordered_set<std::string> kept;
  for (const auto& c : live.FComponents) {
    auto it = wanted.find(c->Key);
    // Live entries come parent first, so a parent's verdict is known before its children are
    // reached. If Panel1 differs, Button1 on it is remade too.
    if (it == wanted.end() || !(*it->second == *c) || remake.count(c->Parent) != 0)
      remake.insert(c->Key);
    else
      kept.insert(c->Key);
  }
  // Children before the containers they stand on.
  for (auto it = live.FComponents.rbegin(); it != live.FComponents.rend(); ++it)
    if (remake.count((*it)->Key) != 0) delete form.FindComponent((*it)->Name);

  // The form's own properties are set before any component is made.
  if (live.RootText() != RootText()) ApplyRoot(form, RootText());

  std::vector<const TComponentState*> made;
  for (const auto& c : FComponents)
    if (kept.count(c->Key) == 0) made.push_back(c.get());
  if (!made.empty()) MakeComponents(form, made);

  // The order the form file lists them in, and each parent's z-order.
  std::unordered_map<std::string, int> ranks;
  for (std::size_t i = 0; i < FComponents.size(); ++i) {
    const TComponentState& c = *FComponents[i];
    vcl::TComponent* component = form.FindComponent(c.Name);
    if (component == nullptr) continue;
    // Each component's index is set to its position in the snapshot's list.
    if (component->ComponentIndex() != static_cast<int>(i))
      component->setComponentIndex(static_cast<int>(i));
    auto* control = dynamic_cast<vcl::TControl*>(component);
    if (control == nullptr || control->Parent() == nullptr) continue;
    // The rank counts the controls seen so far under the same parent key. The third control listed
    // under Panel1 gets rank 2 and is moved only when it is not already there.
    const int rank = ranks[c.Parent]++;
    vcl::TWinControl* parent = control->Parent();
    if (rank < parent->ControlCount() && parent->Controls(rank) != control)
      parent->SetChildOrder(control, rank);
  }
}

}  // namespace designhost
