// The registry as first written: no indexes. Every lookup scans a list from
// its first entry, every walk reads the caption of every attached control,
// and every flag a walk changes starts another walk inside it. The model the
// module's indexed engine is tested and measured against.

#include <algorithm>
#include <vector>

#include "support/registry_engines.h"
#include "urllabel/registry/engine.h"
#include "urllabel/urllabelcontrol.h"

namespace testing_support {

namespace {

using urllabel::TUrlLabel;
using urllabel::detail::TRegistryEngineImpl;

// Keeps the attached controls in a vector in attach order, and decides every flag from the visited
// and other address lists it was built with; no field caches an answer, so each call recomputes
// from those lists and the vector.
class TLiteralEngine final : public TRegistryEngineImpl {
 public:
  using TRegistryEngineImpl::TRegistryEngineImpl;

  void AttacheControl(TUrlLabel* Control) override;
  void DetachControl(TUrlLabel* Control) override;
  void VisitedChanged(TUrlLabel* Control) override;
  void CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) override;
  void SetAll() override;
  void Reset() override;
  void VisitAddress(const std::string& Address) override;
  // Removes every occurrence of the control from the vector and nothing else: neither address list
  // changes and no walk starts.
  void ForgetControl(const TUrlLabel* Control) noexcept override {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
  }
  // No index to keep in step, so a stored control needs no work here.
  void ControlStored(const TUrlLabel*) override {}
  bool IsAttached(const TUrlLabel* Control) const override { return IndexOfControl(Control) != -1; }
  int ControlCount() const override { return static_cast<int>(FControls.size()); }
  // Uses at, so an index outside 0..ControlCount()-1 throws std::out_of_range.
  TUrlLabel* Controls(int index) const override {
    return FControls.at(static_cast<std::size_t>(index));
  }

 private:
  // Position of the first match in attach order, or -1.
  int IndexOfControl(const TUrlLabel* Control) const {
    auto it = std::find(FControls.begin(), FControls.end(), Control);
    return it == FControls.end() ? -1 : static_cast<int>(it - FControls.begin());
  }

  std::vector<TUrlLabel*> FControls;
};

// Every walk over the attached controls takes the count once and visits the
// entries from the first upward; nested walks run inside it on the same thread.

void TLiteralEngine::AttacheControl(TUrlLabel* Control) {
  // Controls in design are never registered, so they neither set nor take any address state.
  if (Control->IsDesigning()) return;
  const std::string caption = Control->Caption();
  // An address already visited wins over the control's own flag; the control is raised to visited
  // and neither list changes.
  if (FVisitedUrlList.IndexOf(caption) != -1) {
    Control->setVisited(true);
  } else {
    const int i = FOtherUrls.IndexOf(caption);
    // An address new to both lists goes into the one matching the control's flag, and the matching
    // note is made.
    if (i == -1) {
      if (Control->Visited()) {
        FVisitedUrlList.Add(caption);
        NoteVisited(caption);
      } else {
        FOtherUrls.Add(caption);
        NoteShown(caption);
      }
    } else if (Control->Visited()) {
      FOtherUrls.Delete(i);
      FVisitedUrlList.Add(caption);
      NoteVisited(caption);
      // Runs before the control is entered, so the walk leaves out the
      // control itself, which already agrees.
      SetAll();
    }
  }
  // SetAll re-attaches controls that are already in the vector, so this check keeps each control
  // in it once.
  if (!IsAttached(Control)) FControls.push_back(Control);
}

// Throws for a control not in the vector; the address lists are only touched once no remaining
// control shows the caption.
void TLiteralEngine::DetachControl(TUrlLabel* Control) {
  if (Control->IsDesigning()) return;
  const int index = IndexOfControl(Control);
  if (index == -1) throw vcl::Exception("Detaching Control that is not registered?");
  FControls.erase(FControls.begin() + index);
  const std::string caption = Control->Caption();
  // The count is taken before the walk; the second bound also stops it if the vector shrinks
  // meanwhile.
  const std::size_t count = FControls.size();
  for (std::size_t i = 0; i < count && i < FControls.size(); ++i)
    if (FControls[i]->Caption() == caption) return;  // the address is still shown
  // An unshown address is dropped from the other list if there, and otherwise from the visited
  // list.
  const int other = FOtherUrls.IndexOf(caption);
  if (other != -1) {
    FOtherUrls.Delete(other);
    return;
  }
  const int visited = FVisitedUrlList.IndexOf(caption);
  if (visited != -1) FVisitedUrlList.Delete(visited);
}

// Brings each control's flag into line with the lists. A caption in neither list is attached
// again, which files it by that control's flag and may start a nested walk; empty captions are
// skipped.
void TLiteralEngine::SetAll() {
  const std::size_t count = FControls.size();
  for (std::size_t i = 0; i < count && i < FControls.size(); ++i) {
    TUrlLabel* link = FControls[i];
    const std::string caption = link->Caption();
    if (caption.empty()) continue;
    if (FVisitedUrlList.IndexOf(caption) != -1) {
      if (!link->Visited()) link->setVisited(true);
    } else if (FOtherUrls.IndexOf(caption) != -1) {
      if (link->Visited()) link->setVisited(false);
    } else {
      AttacheControl(link);
    }
  }
}

void TLiteralEngine::VisitedChanged(TUrlLabel* Control) {
  if (Control->IsDesigning()) return;
  const std::string caption = Control->Caption();
  // An empty caption is never entered in either list.
  if (caption.empty()) return;
  if (Control->Visited()) {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (!Control->Visited()) WriteVisitedFlag(Control, true);
    if (FVisitedUrlList.IndexOf(caption) == -1) {
      FVisitedUrlList.Add(caption);
      NoteVisited(caption);
    }
    const int i = FOtherUrls.IndexOf(caption);
    if (i != -1) FOtherUrls.Delete(i);
  } else {
    if (!IsAttached(Control)) AttacheControl(Control);
    // Attaching can raise the flag when the address is visited; this puts back the false the
    // control reported.
    if (Control->Visited()) WriteVisitedFlag(Control, false);
    if (FOtherUrls.IndexOf(caption) == -1) FOtherUrls.Add(caption);
    const int i = FVisitedUrlList.IndexOf(caption);
    if (i != -1) FVisitedUrlList.Delete(i);
  }
  // The walk after the list change spreads the new state to every other control showing the same
  // address.
  Control->Invalidate();
  SetAll();
}

// Runs while the control still shows its old caption, so Caption() is the old address and
// NewCaption the one it takes.
void TLiteralEngine::CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) {
  if (Control->IsDesigning()) return;
  const std::string oldCaption = Control->Caption();
  // Drops the old address when no other attached control shows it exactly.
  auto dropOldIfUnshown = [&] {
    // An empty old caption was never listed, so there is nothing to drop.
    if (oldCaption.empty()) return;
    int others = 0;
    const std::size_t count = FControls.size();
    for (std::size_t i = 0; i < count && i < FControls.size(); ++i)
      if (FControls[i] != Control && FControls[i]->Caption() == oldCaption) ++others;
    if (others != 0) return;
    int i = FVisitedUrlList.IndexOf(oldCaption);
    if (i != -1) FVisitedUrlList.Delete(i);
    i = FOtherUrls.IndexOf(oldCaption);
    if (i != -1) FOtherUrls.Delete(i);
  };
  if (Control->Visited()) {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (!Control->Visited()) WriteVisitedFlag(Control, true);
    dropOldIfUnshown();
    if (FVisitedUrlList.IndexOf(NewCaption) == -1) {
      FVisitedUrlList.Add(NewCaption);
      NoteVisited(NewCaption);
    }
    const int i = FOtherUrls.IndexOf(NewCaption);
    if (i != -1) FOtherUrls.Delete(i);
  } else {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (Control->Visited()) WriteVisitedFlag(Control, false);
    // Whether the registry knew the new address before the control took it.
    const bool known =
        FVisitedUrlList.IndexOf(NewCaption) != -1 || FOtherUrls.IndexOf(NewCaption) != -1;
    dropOldIfUnshown();
    // A control that is not visited moves the new address out of the visited list, so the walk
    // then clears the flag on every control showing it.
    const int i = FVisitedUrlList.IndexOf(NewCaption);
    if (i != -1) FVisitedUrlList.Delete(i);
    if (FOtherUrls.IndexOf(NewCaption) == -1) {
      FOtherUrls.Add(NewCaption);
      // Example: renaming to an address already in the visited list gives known true, so it moves
      // to other without a NoteShown.
      if (!known) NoteShown(NewCaption);
    }
  }
  Control->Invalidate();
  SetAll();
}

// Moves visited addresses to the other list one at a time from the front, walking after each,
// until the visited list is empty.
void TLiteralEngine::Reset() {
  while (FVisitedUrlList.Count() > 0) {
    const std::string address = FVisitedUrlList[0];
    FOtherUrls.Add(address);
    FVisitedUrlList.Delete(0);
    SetAll();
  }
}

// Only an address already in the other list is promoted; an unknown or already visited address is
// ignored.
void TLiteralEngine::VisitAddress(const std::string& Address) {
  if (FVisitedUrlList.IndexOf(Address) != -1) return;
  const int i = FOtherUrls.IndexOf(Address);
  if (i == -1) return;
  const std::string entry = FOtherUrls[i];
  FOtherUrls.Delete(i);
  FVisitedUrlList.Add(entry);
  NoteVisited(entry);
  SetAll();
}

std::unique_ptr<TRegistryEngineImpl> MakeLiteralEngine(vcl::TStringList& Visited,
                                                       vcl::TStringList& Other) {
  return std::make_unique<TLiteralEngine>(Visited, Other);
}

}  // namespace

// Only reLiteral supplies this file's engine; any other choice passes no factory to TUrlBase.
TTestUrlBase::TTestUrlBase(TRegistryEngine engine)
    : TUrlBase(engine == reLiteral ? &MakeLiteralEngine : nullptr) {}

}  // namespace testing_support
