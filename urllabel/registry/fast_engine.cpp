// The indexed registry: the same calls, in the same order, as the literal
// model the tests hold it to, at a cost that follows the number of controls a
// change affects.
//
// What the literal walks compute is decided per control by three things: the
// state of its address (in VisitedUrlList, else in OtherUrls, else unlisted),
// its flag and whether its caption is empty. So the engine keeps
//   - one record per case-folded address (a "key") with the positions of its
//     entries in both lists, the attached controls that show it and how many
//     show each exact spelling;
//   - the set of attached controls that a walk would act on ("dirty"), ordered
//     by attach order, kept right whenever an address changes state, a flag
//     changes or a caption moves;
//   - a walk that jumps from one dirty control to the next. A flag the walk
//     changes starts, in the literal engine, a nested walk from the first
//     control; here the nested walk becomes a frame on an explicit stack, so
//     the machine stack does not grow with the number of controls.
// The lists stay the host's to read and edit: each list's version number tells
// when someone else changed it, and the list's part of the index is then
// rebuilt from what it holds.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "urllabel/registry/engine.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/lifetime.h"
#include "vcl/sysutils.h"

namespace urllabel::detail {

namespace {

constexpr std::uint32_t NoIndex = std::numeric_limits<std::uint32_t>::max();

enum TAddressState : std::uint8_t { asVisited, asOther, asUnlisted };
enum TListKind : std::uint8_t { lkVisited, lkOther };

class TFastEngine final : public TRegistryEngineImpl {
 public:
  TFastEngine(vcl::TStringList& Visited, vcl::TStringList& Other);

  void AttacheControl(TUrlLabel* Control) override;
  void DetachControl(TUrlLabel* Control) override;
  void VisitedChanged(TUrlLabel* Control) override;
  void CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) override;
  void SetAll() override;
  void Reset() override;
  void VisitAddress(const std::string& Address) override;
  void ForgetControl(const TUrlLabel* Control) noexcept override;
  void ControlStored(const TUrlLabel* Control) override;
  bool IsAttached(const TUrlLabel* Control) const override { return Find(Control) != NoIndex; }
  int ControlCount() const override { return static_cast<int>(FOrder.size()); }
  TUrlLabel* Controls(int index) const override {
    return FNodes[FOrder.at(static_cast<std::size_t>(index))].Control;
  }

 private:
  // The exact spellings of an address among attached controls.
  struct TVariant {
    std::string Text;
    std::uint32_t Count = 0;
  };
  struct TKey {
    // Ids of this address's entries in each list, ascending; the first is the
    // one a case-blind lookup finds.
    std::array<std::vector<std::uint32_t>, 2> Entries;
    std::vector<std::uint32_t> Group;  // attached controls showing it (node indexes)
    std::vector<std::unique_ptr<TVariant>> Variants;
    const std::string* Name = nullptr;  // the folded text, owned by the map
    TAddressState Before = asUnlisted;  // scratch while a list is rebuilt
    bool QueuedForSweep = false;

    TAddressState State() const {
      if (!Entries[lkVisited].empty()) return asVisited;
      return Entries[lkOther].empty() ? asUnlisted : asOther;
    }
  };
  // An attached control.
  struct TNode {
    TUrlLabel* Control = nullptr;
    std::uint64_t Stamp = 0;  // attach order
    TKey* Key = nullptr;
    TVariant* Variant = nullptr;  // its caption as filed
    std::uint32_t GroupPos = 0;   // in Key->Group; next free node while unused
    bool Dirty = false;
  };
  // One address list and the ids of its entries, position for position.
  struct TList {
    vcl::TStringList* Strings;
    TListKind Kind;
    std::vector<std::uint32_t> Ids;  // ascending
    std::uint32_t NextId = 0;
    std::uint64_t Version = 0;
    // While Reset runs, entries it has moved stay at the front until it ends.
    std::size_t Front = 0;
  };

  // Registry operations re-enter one another; keys that may have become
  // unused are removed once the outermost one returns, so that a key pointer
  // held across a call out stays valid. (One that ends by raising leaves
  // them to the next.)
  template <class F>
  void Operation(F&& body) {
    {
      const vcl::TValueRollback<int> depth(FDepth, FDepth + 1);
      body();
    }
    if (FDepth == 0 && !FSweep.empty()) Sweep();
  }

  // ---- keys ----
  TKey* FindKey(std::string_view caption);
  TKey* KeyFor(std::string_view caption);
  // The key of `caption`; `shown` is a control that likely shows it, whose
  // filed key saves folding the text.
  TKey* Lookup(const std::string& caption, const TUrlLabel* shown);
  void QueueSweep(TKey* key);
  void Sweep() noexcept;
  std::uint32_t ExactCount(const std::string& caption, const TUrlLabel* shown);

  // ---- lists ----
  bool InList(const TList& list, const TKey* key) const {
    return key != nullptr && !key->Entries[list.Kind].empty();
  }
  void Append(TList& list, const std::string& caption, const TUrlLabel* shown);
  void DeleteFirst(TList& list, TKey* key);
  void PopFront(TList& list);
  void Sync();
  void Rebuild(TList& list);
  void StateMayHaveChanged(TKey* key, TAddressState before);

  // ---- attached controls ----
  std::uint32_t Find(const TUrlLabel* control) const {
    const auto it = FIndex.find(control);
    return it == FIndex.end() ? NoIndex : it->second;
  }
  void Attach(TUrlLabel* control);
  void Remove(std::uint32_t node);
  void Join(std::uint32_t node, const std::string& caption);
  void Leave(std::uint32_t node);
  void Evaluate(std::uint32_t node);
  void Refresh(const TUrlLabel* control);
  // Attaches a control the registry does not know yet; attaching sets its
  // flag from the lists, so the flag it had (`visited`) is put back.
  void EnsureAttached(TUrlLabel* control, bool visited);

  // ---- walks ----
  void Walk();
  bool CallSetter(TUrlLabel* control, bool value);
  void DropUnshown(TUrlLabel* control, const std::string& caption);

  std::array<TList, 2> FLists;
  std::unordered_map<std::string, TKey> FKeys;
  std::vector<TNode> FNodes;
  std::uint32_t FFreeNode = NoIndex;
  std::vector<std::uint32_t> FOrder;  // nodes in attach order
  // Control -> node. Its entries come from a pool of their own, side by side
  // in memory rather than among the controls: a lookup then finds them in the
  // processor's cache far more often.
  std::pmr::unsynchronized_pool_resource FIndexPool;
  std::pmr::unordered_map<const TUrlLabel*, std::uint32_t> FIndex{&FIndexPool};
  std::set<std::pair<std::uint64_t, std::uint32_t>> FDirty;  // (stamp, node)
  std::uint64_t FNextStamp = 0;
  std::vector<TKey*> FSweep;
  int FDepth = 0;
  std::string FFold;  // reused buffer for folding
  // A walk that calls a control's setter takes over the walk that the
  // control's VisitedChanged would start.
  const TUrlLabel* FDeferFor = nullptr;
  bool FDeferredWalk = false;
};

TFastEngine::TFastEngine(vcl::TStringList& Visited, vcl::TStringList& Other)
    : TRegistryEngineImpl(Visited, Other),
      FLists{TList{&Visited, lkVisited, {}, 0, 0, 0}, TList{&Other, lkOther, {}, 0, 0, 0}} {
  for (TList& list : FLists) Rebuild(list);
}

// ---------------------------------------------------------------- keys

TFastEngine::TKey* TFastEngine::FindKey(std::string_view caption) {
  vcl::FoldCaseInto(caption, FFold);
  auto it = FKeys.find(FFold);
  return it == FKeys.end() ? nullptr : &it->second;
}

TFastEngine::TKey* TFastEngine::KeyFor(std::string_view caption) {
  vcl::FoldCaseInto(caption, FFold);
  auto [it, added] = FKeys.try_emplace(FFold);
  if (added) it->second.Name = &it->first;
  return &it->second;
}

TFastEngine::TKey* TFastEngine::Lookup(const std::string& caption, const TUrlLabel* shown) {
  if (shown != nullptr) {
    const std::uint32_t node = Find(shown);
    if (node != NoIndex && FNodes[node].Variant->Text == caption) return FNodes[node].Key;
  }
  return FindKey(caption);
}

void TFastEngine::QueueSweep(TKey* key) {
  if (key->QueuedForSweep) return;
  key->QueuedForSweep = true;
  FSweep.push_back(key);
}

void TFastEngine::Sweep() noexcept {
  for (TKey* key : FSweep) {
    key->QueuedForSweep = false;
    if (key->Group.empty() && key->Entries[lkVisited].empty() && key->Entries[lkOther].empty())
      FKeys.erase(FKeys.find(*key->Name));
  }
  FSweep.clear();
}

std::uint32_t TFastEngine::ExactCount(const std::string& caption, const TUrlLabel* shown) {
  const TKey* key = Lookup(caption, shown);
  if (key == nullptr) return 0;
  for (const auto& v : key->Variants)
    if (v->Text == caption) return v->Count;
  return 0;
}

// ---------------------------------------------------------------- lists

void TFastEngine::Append(TList& list, const std::string& caption, const TUrlLabel* shown) {
  if (list.NextId == NoIndex) Rebuild(list);  // ids used up: number them afresh
  TKey* key = Lookup(caption, shown);
  if (key == nullptr) key = KeyFor(caption);
  const TAddressState before = key->State();
  const std::uint64_t expected = list.Strings->Version() + 1;
  list.Strings->Add(caption);
  if (list.Kind == lkVisited) NoteVisited(caption);
  if (list.Strings->Version() != expected) {
    Rebuild(list);  // its change handler edited the list too
    return;
  }
  list.Version = expected;
  const std::uint32_t id = list.NextId++;
  list.Ids.push_back(id);
  key->Entries[list.Kind].push_back(id);
  StateMayHaveChanged(key, before);
}

void TFastEngine::DeleteFirst(TList& list, TKey* key) {
  auto& entries = key->Entries[list.Kind];
  const auto pos = std::lower_bound(list.Ids.begin(), list.Ids.end(), entries.front());
  const TAddressState before = key->State();
  const std::uint64_t expected = list.Strings->Version() + 1;
  list.Strings->Delete(static_cast<int>(pos - list.Ids.begin()));
  if (list.Strings->Version() != expected) {
    Rebuild(list);
    return;
  }
  list.Version = expected;
  list.Ids.erase(pos);
  entries.erase(entries.begin());
  StateMayHaveChanged(key, before);
  QueueSweep(key);
}

// Reset's step: the first entry leaves the list, which is cut once at the end.
void TFastEngine::PopFront(TList& list) {
  TKey* key = FindKey((*list.Strings)[static_cast<int>(list.Front)]);
  const std::uint32_t id = list.Ids[list.Front];
  if (key == nullptr || key->Entries[list.Kind].empty() || key->Entries[list.Kind].front() != id) {
    Rebuild(list);  // not what the index says: trust the list
    return;
  }
  const TAddressState before = key->State();
  auto& entries = key->Entries[list.Kind];
  entries.erase(entries.begin());
  ++list.Front;
  StateMayHaveChanged(key, before);
  QueueSweep(key);
}

void TFastEngine::Sync() {
  for (TList& list : FLists)
    if (list.Strings->Version() != list.Version) Rebuild(list);
}

void TFastEngine::Rebuild(TList& list) {
  if (list.Front > 0) {
    // Someone changed the list while Reset ran: the addresses Reset has
    // already moved leave now, then the list is taken as it stands.
    const auto& items = list.Strings->Items();
    std::vector<std::string> rest(
        items.begin() + static_cast<std::ptrdiff_t>(std::min(list.Front, items.size())),
        items.end());
    list.Front = 0;
    list.Strings->Clear();
    for (std::string& s : rest) list.Strings->Add(std::move(s));
  }
  for (auto& [name, key] : FKeys) {
    key.Before = key.State();
    key.Entries[list.Kind].clear();
  }
  list.Ids.clear();
  list.NextId = 0;
  for (const std::string& s : list.Strings->Items()) {
    TKey* key = KeyFor(s);
    const std::uint32_t id = list.NextId++;
    list.Ids.push_back(id);
    key->Entries[list.Kind].push_back(id);
  }
  list.Version = list.Strings->Version();
  for (auto& [name, key] : FKeys) {
    if (key.State() != key.Before) {
      for (std::uint32_t node : key.Group) Evaluate(node);
    }
    key.Before = asUnlisted;
    QueueSweep(&key);
  }
  if (FDepth == 0) Sweep();
}

void TFastEngine::StateMayHaveChanged(TKey* key, TAddressState before) {
  if (key->State() == before) return;
  for (std::uint32_t node : key->Group) Evaluate(node);
}

// ---------------------------------------------------------------- controls

void TFastEngine::Attach(TUrlLabel* control) {
  std::uint32_t node = FFreeNode;
  if (node != NoIndex) {
    FFreeNode = FNodes[node].GroupPos;
  } else {
    node = static_cast<std::uint32_t>(FNodes.size());
    FNodes.emplace_back();
  }
  TNode& n = FNodes[node];
  n = TNode{};
  n.Control = control;
  n.Stamp = FNextStamp++;
  FIndex.emplace(control, node);
  FOrder.push_back(node);
  Join(node, control->Caption());
  Evaluate(node);
}

void TFastEngine::Remove(std::uint32_t node) {
  TNode& n = FNodes[node];
  Leave(node);
  if (n.Dirty) FDirty.erase({n.Stamp, node});
  FIndex.erase(n.Control);
  const auto pos = std::lower_bound(
      FOrder.begin(), FOrder.end(), n.Stamp,
      [this](std::uint32_t a, std::uint64_t stamp) { return FNodes[a].Stamp < stamp; });
  FOrder.erase(pos);
  n = TNode{};
  n.GroupPos = FFreeNode;
  FFreeNode = node;
}

void TFastEngine::Join(std::uint32_t node, const std::string& caption) {
  TKey* key = KeyFor(caption);
  TVariant* variant = nullptr;
  for (const auto& v : key->Variants)
    if (v->Text == caption) variant = v.get();
  if (variant == nullptr) {
    key->Variants.push_back(std::make_unique<TVariant>(TVariant{caption, 0}));
    variant = key->Variants.back().get();
  }
  ++variant->Count;
  TNode& n = FNodes[node];
  n.Key = key;
  n.Variant = variant;
  n.GroupPos = static_cast<std::uint32_t>(key->Group.size());
  key->Group.push_back(node);
}

void TFastEngine::Leave(std::uint32_t node) {
  TNode& n = FNodes[node];
  TKey* key = n.Key;
  if (--n.Variant->Count == 0) {
    auto& vs = key->Variants;
    auto it =
        std::find_if(vs.begin(), vs.end(), [&](const auto& v) { return v.get() == n.Variant; });
    std::swap(*it, vs.back());
    vs.pop_back();
  }
  const std::uint32_t last = key->Group.back();
  key->Group[n.GroupPos] = last;
  FNodes[last].GroupPos = n.GroupPos;
  key->Group.pop_back();
  n.Key = nullptr;
  n.Variant = nullptr;
  QueueSweep(key);
}

// Whether a walk reaching the control would do anything: set its flag, or
// list its unlisted address.
void TFastEngine::Evaluate(std::uint32_t node) {
  TNode& n = FNodes[node];
  bool dirty = false;
  if (!n.Variant->Text.empty()) {
    switch (n.Key->State()) {
      case asVisited:
        dirty = !n.Control->Visited();
        break;
      case asOther:
        dirty = n.Control->Visited();
        break;
      case asUnlisted:
        dirty = true;
        break;
    }
  }
  if (dirty == n.Dirty) return;
  n.Dirty = dirty;
  if (dirty)
    FDirty.emplace(n.Stamp, node);
  else
    FDirty.erase({n.Stamp, node});
}

void TFastEngine::Refresh(const TUrlLabel* control) {
  const std::uint32_t node = Find(control);
  if (node != NoIndex) Evaluate(node);
}

// ---------------------------------------------------------------- walks

// Walks as the literal SetAll does, nested walks included, in the same order:
// each frame is a walk in progress and the next control it would act on is
// the first dirty control at or after its position.
void TFastEngine::Walk() {
  std::vector<std::uint64_t> frames{0};
  while (!frames.empty()) {
    Sync();
    const auto it = FDirty.lower_bound({frames.back(), 0});
    if (it == FDirty.end()) {
      frames.pop_back();
      continue;
    }
    const std::uint32_t node = it->second;
    frames.back() = it->first + 1;
    TUrlLabel* link = FNodes[node].Control;
    if (link->Caption() != FNodes[node].Variant->Text) {
      // Filed under a caption it no longer shows: file it afresh.
      Leave(node);
      Join(node, link->Caption());
      Evaluate(node);
    }
    if (link->Caption().empty()) continue;
    bool nested = false;
    switch (FNodes[node].Key->State()) {
      case asVisited:
        if (!link->Visited())
          nested = CallSetter(link, true);
        else
          Evaluate(node);
        break;
      case asOther:
        if (link->Visited())
          nested = CallSetter(link, false);
        else
          Evaluate(node);
        break;
      case asUnlisted:
        AttacheControl(link);
        break;
    }
    if (nested) frames.push_back(0);
  }
}

bool TFastEngine::CallSetter(TUrlLabel* control, bool value) {
  const vcl::TValueRollback<const TUrlLabel*> deferFor(FDeferFor, control);
  const vcl::TValueRollback<bool> deferred(FDeferredWalk, false);
  control->setVisited(value);
  return FDeferredWalk;
}

// ---------------------------------------------------------------- operations

void TFastEngine::AttacheControl(TUrlLabel* Control) {
  Operation([&] {
    Sync();
    if (Control->IsDesigning()) return;
    const std::string caption = Control->Caption();
    // A control already filed saves folding its caption; one that is not is
    // not looked for again until something has been called out.
    const TUrlLabel* filed = Find(Control) != NoIndex ? Control : nullptr;
    if (InList(FLists[lkVisited], Lookup(caption, filed))) {
      Control->setVisited(true);
      Sync();
    } else {
      TKey* key = Lookup(caption, filed);
      if (!InList(FLists[lkOther], key)) {
        const bool visited = Control->Visited();
        Append(FLists[visited ? lkVisited : lkOther], caption, filed);
        if (!visited) NoteShown(caption);
      } else if (Control->Visited()) {
        DeleteFirst(FLists[lkOther], key);
        Append(FLists[lkVisited], caption, Control);
        Walk();
      }
    }
    if (Find(Control) == NoIndex) Attach(Control);
  });
}

void TFastEngine::DetachControl(TUrlLabel* Control) {
  Operation([&] {
    Sync();
    if (Control->IsDesigning()) return;
    const std::uint32_t node = Find(Control);
    if (node == NoIndex) throw vcl::Exception("Detaching Control that is not registered?");
    Remove(node);
    const std::string caption = Control->Caption();
    if (ExactCount(caption, nullptr) != 0) return;  // the address is still shown
    TKey* key = FindKey(caption);
    if (InList(FLists[lkOther], key))
      DeleteFirst(FLists[lkOther], key);
    else if (InList(FLists[lkVisited], key))
      DeleteFirst(FLists[lkVisited], key);
  });
}

void TFastEngine::SetAll() {
  Operation([&] {
    Sync();
    Walk();
  });
}

void TFastEngine::EnsureAttached(TUrlLabel* control, bool visited) {
  if (Find(control) == NoIndex) {
    AttacheControl(control);
    Sync();
  }
  if (control->Visited() != visited) {
    WriteVisitedFlag(control, visited);
    Refresh(control);
  }
}

void TFastEngine::VisitedChanged(TUrlLabel* Control) {
  const bool walkDeferred = FDeferFor == Control;
  if (walkDeferred) FDeferFor = nullptr;
  Operation([&] {
    Sync();
    if (Control->IsDesigning()) return;
    Refresh(Control);
    const std::string caption = Control->Caption();
    if (caption.empty()) return;
    const bool visited = Control->Visited();
    TList& same = FLists[visited ? lkVisited : lkOther];
    TList& opposite = FLists[visited ? lkOther : lkVisited];
    EnsureAttached(Control, visited);
    if (!InList(same, Lookup(caption, Control))) Append(same, caption, Control);
    if (TKey* key = Lookup(caption, Control); InList(opposite, key)) DeleteFirst(opposite, key);
    Control->Invalidate();
    Sync();
    if (walkDeferred)
      FDeferredWalk = true;
    else
      Walk();
  });
}

void TFastEngine::DropUnshown(TUrlLabel* Control, const std::string& oldCaption) {
  if (oldCaption.empty()) return;
  std::uint32_t others = ExactCount(oldCaption, Control);
  const std::uint32_t node = Find(Control);
  if (node != NoIndex && FNodes[node].Variant->Text == oldCaption) --others;
  if (others != 0) return;
  if (TKey* key = Lookup(oldCaption, Control); InList(FLists[lkVisited], key))
    DeleteFirst(FLists[lkVisited], key);
  if (TKey* key = Lookup(oldCaption, Control); InList(FLists[lkOther], key))
    DeleteFirst(FLists[lkOther], key);
}

void TFastEngine::CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) {
  Operation([&] {
    Sync();
    if (Control->IsDesigning()) return;
    const std::string oldCaption = Control->Caption();
    const bool visited = Control->Visited();
    EnsureAttached(Control, visited);
    // Whether the registry knew the new address before the control took it.
    const TKey* newKey = FindKey(NewCaption);
    const bool known = newKey != nullptr && newKey->State() != asUnlisted;
    DropUnshown(Control, oldCaption);
    if (visited) {
      if (!InList(FLists[lkVisited], FindKey(NewCaption)))
        Append(FLists[lkVisited], NewCaption, nullptr);
      if (TKey* key = FindKey(NewCaption); InList(FLists[lkOther], key))
        DeleteFirst(FLists[lkOther], key);
    } else {
      if (TKey* key = FindKey(NewCaption); InList(FLists[lkVisited], key))
        DeleteFirst(FLists[lkVisited], key);
      if (!InList(FLists[lkOther], FindKey(NewCaption))) {
        Append(FLists[lkOther], NewCaption, nullptr);
        if (!known) NoteShown(NewCaption);
      }
    }
    Control->Invalidate();
    Sync();
    Walk();
  });
}

void TFastEngine::Reset() {
  Operation([&] {
    Sync();
    TList& visited = FLists[lkVisited];
    while (visited.Strings->Count() > static_cast<int>(visited.Front)) {
      const std::string address = (*visited.Strings)[static_cast<int>(visited.Front)];
      Append(FLists[lkOther], address, nullptr);
      PopFront(visited);
      Walk();
    }
    if (visited.Front > 0) {
      visited.Front = 0;
      const std::uint64_t expected = visited.Strings->Version() + 1;
      visited.Strings->Clear();
      if (visited.Strings->Version() == expected) {
        visited.Ids.clear();
        visited.Version = expected;
      }
      Sync();
    }
  });
}

void TFastEngine::VisitAddress(const std::string& Address) {
  Operation([&] {
    Sync();
    TKey* key = FindKey(Address);
    if (key == nullptr || InList(FLists[lkVisited], key) || !InList(FLists[lkOther], key)) return;
    TList& other = FLists[lkOther];
    const auto pos =
        std::lower_bound(other.Ids.begin(), other.Ids.end(), key->Entries[lkOther].front());
    const std::string entry = (*other.Strings)[static_cast<int>(pos - other.Ids.begin())];
    DeleteFirst(other, key);
    Append(FLists[lkVisited], entry, nullptr);
    Walk();
  });
}

void TFastEngine::ForgetControl(const TUrlLabel* Control) noexcept {
  const std::uint32_t node = Find(Control);
  if (node == NoIndex) return;
  Operation([&] { Remove(node); });
}

void TFastEngine::ControlStored(const TUrlLabel* Control) {
  const std::uint32_t node = Find(Control);
  if (node == NoIndex) return;
  Operation([&] {
    if (Control->Caption() != FNodes[node].Variant->Text) {
      Leave(node);
      Join(node, Control->Caption());
    }
    Evaluate(node);
  });
}

}  // namespace

std::unique_ptr<TRegistryEngineImpl> MakeFastEngine(vcl::TStringList& Visited,
                                                    vcl::TStringList& Other) {
  return std::make_unique<TFastEngine>(Visited, Other);
}

}  // namespace urllabel::detail
