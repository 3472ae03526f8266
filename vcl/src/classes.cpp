/*
 * Gives the base object classes their run-time class information and implements component
 * ownership; the class information is built once in function-local statics, each naming its
 * parent. An owner keeps its components in insertion order and, for the named ones, in a
 * case-folded name map that InsertComponent, RemoveComponent and setName keep in step.
 * Free-notification links are stored on both components, so either one's destruction can tell the
 * other and unlink both sides. Destroying a component clears its guards, notifies those linked to
 * it, deletes what it owns last-first, then leaves its owner.
 */
#include "vcl/classes.h"

#include <algorithm>

#include "vcl/typinfo.h"

namespace vcl {

// ---- TObject ---------------------------------------------------------------

const TClassInfo& TObject::StaticClassInfo() {
  // TObject is the root: its class info has no parent, which ends the walk up the class chain in
  // MethodAddress.
  static const TClassInfo info("TObject", nullptr);
  return info;
}

const std::string& TObject::ClassName() const {
  return ClassInfo().Name();
}

bool TObject::InheritsFrom(const TClassInfo& cls) const {
  return ClassInfo().InheritsFrom(cls);
}

// ---- TPersistent -----------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TPersistent>("TPersistent", &TObject::StaticClassInfo()).Build();
  return info;
}

// Assignment is double-dispatched: the source's AssignTo does the work, and the base AssignTo
// throws, so copying works only where one of the two is overridden.
void TPersistent::Assign(const TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
    return;
  }
  throw Exception("Cannot assign nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* dest) const {
  throw Exception("Cannot assign a " + ClassName() + " to a " + dest->ClassName());
}

// ---- TComponent ------------------------------------------------------------

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo())
          .String("Name", &TComponent::Name, &TComponent::setName, "TComponentName")
          .StoredIf([](const TComponent&) { return false; })  // the object header carries it
          .Ordinal<std::intptr_t>("Tag", TTypeKind::tkInteger, "Integer", &TComponent::Tag,
                                  &TComponent::setTag, 0)
          .Build();
  return info;
}

// The owner takes the component in the base constructor, so the owner's opInsert notification
// comes before any derived constructor has run.
TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Guards pointing here are nulled before teardown begins.
  ClearGuards();
  // csDestroying is set before any notification, so those notified can see this component going.
  FComponentState.Include(csDestroying);
  // Tell everyone who asked that this component goes away.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The link is dropped on both sides before Notification, so each pass shrinks the list even if
    // the handler does nothing.
    auto& theirs = other->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, opRemove);
  }
  // Owned components go last-inserted first; a destructor may free siblings,
  // so take them one at a time from the live list.
  FNames.clear();
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    FComponents.pop_back();
    // With FOwner cleared, the child's destructor skips RemoveComponent on this list, from which
    // it was already popped.
    child->FOwner = nullptr;
    delete child;
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
  // A notification above may have guarded it again.
  ClearGuards();
}

void TComponent::ClearGuards() noexcept {
  // Each guard link is unhooked and its FTarget set to null, so a guard outliving this component
  // holds null rather than a dangling pointer.
  for (detail::TGuardLink* g = FGuards; g != nullptr;) {
    detail::TGuardLink* next = g->FNext;
    g->FTarget = nullptr;
    g->FPrev = g->FNext = nullptr;
    g = next;
  }
  FGuards = nullptr;
}

TComponent* TComponent::Components(int index) const {
  // Valid indices are 0 to ComponentCount()-1; -1 or the count itself throws.
  if (index < 0 || index >= ComponentCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // Unnamed components are never in FNames, so an empty name finds nothing; other names match
  // case-insensitively through FoldCase.
  if (name.empty()) return nullptr;
  auto it = FNames.find(FoldCase(name));
  return it == FNames.end() ? nullptr : it->second;
}

void TComponent::InsertComponent(TComponent* component) {
  // Inserting into the same owner again does nothing; a duplicate name throws before anything
  // changes; a component with another owner is first removed from it.
  if (component == nullptr || component->FOwner == this) return;
  if (!component->FName.empty() && FindComponent(component->FName) != nullptr)
    throw Exception("A component named " + component->FName + " already exists");
  if (component->FOwner != nullptr) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  if (!component->FName.empty()) FNames[FoldCase(component->FName)] = component;
  component->FOwner = this;
  // What a form designer's form comes to own is being designed as well,
  // from before its stored properties are read.
  if (IsDesigning()) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // From the back: components mostly go in the reverse order they came.
  auto rit = std::find(FComponents.rbegin(), FComponents.rend(), component);
  if (rit == FComponents.rend()) return;
  FComponents.erase(std::next(rit).base());
  if (!component->FName.empty()) {
    auto named = FNames.find(FoldCase(component->FName));
    // The map entry is erased only if it points to this component, so another component holding
    // the same folded name keeps its entry.
    if (named != FNames.end() && named->second == component) FNames.erase(named);
  }
  component->FOwner = nullptr;
  Notification(component, opRemove);
}

int TComponent::ComponentIndex() const {
  // A component without an owner has index -1.
  if (FOwner == nullptr) return -1;
  const auto& list = FOwner->FComponents;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::setComponentIndex(int value) {
  if (FOwner == nullptr) return;
  auto& list = FOwner->FComponents;
  const int count = static_cast<int>(list.size());
  // Out-of-range targets are clamped: with five components, 9 becomes 4 and -3 becomes 0.
  value = std::clamp(value, 0, count - 1);
  const int from = ComponentIndex();
  if (from == value) return;
  // One rotation: the components in between keep their order.
  auto at = [&](int i) { return list.begin() + i; };
  // Moving from 1 to 3 in A B C D E rotates B C D left once, giving A C D B E; moving from 3 to 1
  // gives A D B C E.
  if (from < value)
    std::rotate(at(from), at(from + 1), at(value + 1));
  else
    std::rotate(at(value), at(from), at(from + 1));
}

// A letter or underscore first, then letters, digits or underscores: "_a1" passes, "1a" and "a-b"
// do not.
static bool IsValidIdent(std::string_view s) {
  if (s.empty()) return false;
  auto alpha = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!alpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin() + 1, s.end(), [&](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return alpha(c) || (c >= '0' && c <= '9');
  });
}

// An empty name skips both checks; otherwise a name held by another component of the same owner,
// compared case-insensitively, throws.
void TComponent::ValidateRename(const std::string& newName) const {
  if (!newName.empty() && !IsValidIdent(newName))
    throw Exception("'" + newName + "' is not a valid component name");
  if (FOwner != nullptr && !newName.empty()) {
    TComponent* other = FOwner->FindComponent(newName);
    if (other != nullptr && other != this)
      throw Exception("A component named " + newName + " already exists");
  }
}

void TComponent::setName(const std::string& value) {
  if (FName == value) return;
  ValidateRename(value);
  // Validation ran first, so a rejected name leaves both FName and the owner's map untouched; the
  // old key is erased under the old name before FName changes.
  if (FOwner != nullptr) {
    if (!FName.empty()) FOwner->FNames.erase(FoldCase(FName));
    if (!value.empty()) FOwner->FNames[FoldCase(value)] = this;
  }
  FName = value;
}

void TComponent::SetDesigning(bool value, bool setChildren) {
  SetComponentStateFlag(csDesigning, value);
  // With setChildren the flag is passed down through every owned component, recursively.
  if (setChildren)
    for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on) {
  if (on)
    FComponentState.Include(flag);
  else
    FComponentState.Exclude(flag);
}

void TComponent::Loaded() {
  FComponentState.Exclude(csLoading).Exclude(csReading);
}

// The base reply to opRemove drops the departing component from this one's free-notification list,
// so no pointer to it is kept there.
void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    auto& mine = FFreeNotifies;
    mine.erase(std::remove(mine.begin(), mine.end(), component), mine.end());
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  // Links are two-way and stored once each: linking the same pair twice adds nothing, and null or
  // this component itself is ignored.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
    FFreeNotifies.push_back(component);
  auto& theirs = component->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  // Both sides are unlinked; a link that is absent is simply not found.
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                      FFreeNotifies.end());
  auto& theirs = component->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

const TMethodEntry* TComponent::MethodAddress(std::string_view name) const {
  // The class chain is searched from the most derived class up before the instance's registered
  // methods, so a registered method never hides a class method of the same name.
  for (const TClassInfo* c = &ClassInfo(); c != nullptr; c = c->Parent())
    if (const TMethodEntry* m = c->FindMethod(name)) return m;
  for (const TMethodEntry& m : FMethods)
    if (SameTextFolded(m.Name, name)) return &m;
  return nullptr;
}

void TComponent::RegisterMethod(TMethodEntry entry) {
  // A name registered again, compared case-insensitively, replaces the earlier entry instead of
  // adding a second.
  for (TMethodEntry& m : FMethods)
    if (SameTextFolded(m.Name, entry.Name)) {
      m = std::move(entry);
      return;
    }
  FMethods.push_back(std::move(entry));
}

}  // namespace vcl
