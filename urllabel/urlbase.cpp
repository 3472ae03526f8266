/*
 * Keeps the Visited flag of each attached link control in step with two address lists,
 * VisitedUrlList and OtherUrls, which are keyed by caption. Controls report attaching, detaching,
 * caption changes and Visited changes here. The Visited and caption handlers first file the
 * address in the list that matches the control's flag, then call SetAll. SetAll walks the controls
 * and sets or clears each flag from list membership, entering any unlisted address through
 * AttacheControl. The attach, detach, Visited and caption notifications all ignore controls that
 * are being designed.
 */
#include "urllabel/urlbase.h"

#include <algorithm>

#include "urllabel/urllabelcontrol.h"
#include "vcl/dialogs.h"

namespace urllabel {

TUrlBase* UrlBase = nullptr;

TUrlBase::TUrlBase()
    : FOtherUrls(std::make_unique<vcl::TStringList>()),
      FVisitedUrlList(std::make_unique<vcl::TStringList>()) {}

TUrlBase::~TUrlBase() = default;

int TUrlBase::IndexOfControl(const TUrlLabel* Control) const {
  auto it = std::find(FControls.begin(), FControls.end(), Control);
  // A linear search by pointer that returns -1 when the control is absent; IsAttached tests for
  // that -1.
  return it == FControls.end() ? -1 : static_cast<int>(it - FControls.begin());
}

bool TUrlBase::IsAttached(const TUrlLabel* Control) const { return IndexOfControl(Control) != -1; }

// Every walk over the attached controls takes the count once and visits the
// entries from the first upward; nested walks run inside it on the same thread.

void TUrlBase::AttacheControl(TUrlLabel* Control) {
  if (Control->IsDesigning()) return;
  const std::string caption = Control->Caption();
  // A visited address wins: for example, a control whose flag is false but whose caption is in
  // VisitedUrlList is set to visited.
  if (FVisitedUrlList->IndexOf(caption) != -1) {
    Control->setVisited(true);
  } else {
    const int i = FOtherUrls->IndexOf(caption);
    // An unknown address goes into the list that matches the control's own flag. A known unvisited
    // address changes only when this control arrives visited, which moves the address to
    // VisitedUrlList.
    if (i == -1) {
      if (Control->FVisited)
        FVisitedUrlList->Add(caption);
      else
        FOtherUrls->Add(caption);
    } else if (Control->FVisited) {
      FOtherUrls->Delete(i);
      FVisitedUrlList->Add(caption);
      // Runs before the control is entered, so the walk leaves out the
      // control itself, which already agrees.
      SetAll();
    }
  }
  // The control is entered last and only once, so repeated attaches leave a single entry.
  if (!IsAttached(Control)) FControls.push_back(Control);
}

void TUrlBase::DetachControl(TUrlLabel* Control) {
  if (Control->IsDesigning()) return;
  const int index = IndexOfControl(Control);
  // The check comes before any change, so a failed detach leaves the registry as it was.
  if (index == -1) throw vcl::Exception("Detaching Control that is not registered?");
  FControls.erase(FControls.begin() + index);
  const std::string caption = Control->Caption();
  const std::size_t count = FControls.size();
  // The loop is bounded by both the starting count and the current size, because a nested call may
  // shrink FControls during the walk.
  for (std::size_t i = 0; i < count && i < FControls.size(); ++i)
    if (FControls[i]->Caption() == caption) return;  // the address is still shown
  // The address leaves whichever list holds it; OtherUrls is tried first, and a hit there ends the
  // call.
  const int other = FOtherUrls->IndexOf(caption);
  if (other != -1) {
    FOtherUrls->Delete(other);
    return;
  }
  const int visited = FVisitedUrlList->IndexOf(caption);
  if (visited != -1) FVisitedUrlList->Delete(visited);
}

void TUrlBase::SetAll() {
  const std::size_t count = FControls.size();
  for (std::size_t i = 0; i < count && i < FControls.size(); ++i) {
    TUrlLabel* L = FControls[i];
    const std::string c = L->Caption();
    // Empty captions are never listed, so they are skipped rather than attached.
    if (c.empty()) continue;
    if (FVisitedUrlList->IndexOf(c) != -1) {
      if (!L->FVisited) L->setVisited(true);
    } else if (FOtherUrls->IndexOf(c) != -1) {
      if (L->FVisited) L->setVisited(false);
    } else {
      // An address in neither list is entered by AttacheControl according to the control's current
      // flag.
      AttacheControl(L);
    }
  }
}

void TUrlBase::VisitedChanged(TUrlLabel* Control) {
  if (Control->IsDesigning()) return;
  const std::string c = Control->Caption();
  if (c.empty()) return;
  // setVisited has already stored the new flag. Here the address moves to the matching list, and
  // then Invalidate and SetAll bring every control that shows it into line.
  if (Control->FVisited) {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (!Control->FVisited) Control->WriteVisitedFlag(true);
    if (FVisitedUrlList->IndexOf(c) == -1) FVisitedUrlList->Add(c);
    const int i = FOtherUrls->IndexOf(c);
    if (i != -1) FOtherUrls->Delete(i);
  } else {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (Control->FVisited) Control->WriteVisitedFlag(false);
    if (FOtherUrls->IndexOf(c) == -1) FOtherUrls->Add(c);
    const int i = FVisitedUrlList->IndexOf(c);
    if (i != -1) FVisitedUrlList->Delete(i);
  }
  Control->Invalidate();
  SetAll();
}

void TUrlBase::CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) {
  if (Control->IsDesigning()) return;
  // setCaption calls this before storing the text, so Caption() still returns the old address
  // here.
  const std::string o = Control->Caption();
  // Drops the old address when no other attached control shows it exactly.
  auto dropOldIfUnshown = [&] {
    if (o.empty()) return;
    int others = 0;
    const std::size_t count = FControls.size();
    for (std::size_t i = 0; i < count && i < FControls.size(); ++i)
      if (FControls[i] != Control && FControls[i]->Caption() == o) ++others;
    if (others != 0) return;
    int i = FVisitedUrlList->IndexOf(o);
    if (i != -1) FVisitedUrlList->Delete(i);
    i = FOtherUrls->IndexOf(o);
    if (i != -1) FOtherUrls->Delete(i);
  };
  // The new address is filed under the control's flag. For example, a visited control renamed to
  // an address in OtherUrls moves that address to VisitedUrlList.
  if (Control->FVisited) {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (!Control->FVisited) Control->WriteVisitedFlag(true);
    dropOldIfUnshown();
    if (FVisitedUrlList->IndexOf(NewCaption) == -1) FVisitedUrlList->Add(NewCaption);
    const int i = FOtherUrls->IndexOf(NewCaption);
    if (i != -1) FOtherUrls->Delete(i);
  } else {
    if (!IsAttached(Control)) AttacheControl(Control);
    if (Control->FVisited) Control->WriteVisitedFlag(false);
    dropOldIfUnshown();
    const int i = FVisitedUrlList->IndexOf(NewCaption);
    if (i != -1) FVisitedUrlList->Delete(i);
    if (FOtherUrls->IndexOf(NewCaption) == -1) FOtherUrls->Add(NewCaption);
  }
  Control->Invalidate();
  SetAll();
}

void TUrlBase::Reset() {
  // Each pass moves one address and calls SetAll, so controls are cleared as their address leaves
  // VisitedUrlList.
  while (FVisitedUrlList->Count() > 0) {
    const std::string address = (*FVisitedUrlList)[0];
    FOtherUrls->Add(address);
    FVisitedUrlList->Delete(0);
    SetAll();
  }
}

void TUrlBase::SaveToFile(bool SaveOtherUrls, const std::string& FileName) {
  const vcl::TStringList& list = SaveOtherUrls ? *FOtherUrls : *FVisitedUrlList;
  try {
    vcl::WriteFileAtomically(FileName, list.Text());
  } catch (...) {
    vcl::ShowMessage("Could not save to file:" + FileName);
    throw vcl::Exception("SaveFileError");
  }
}

// at() throws std::out_of_range for a Kind outside the LinkTypeCount slots of FApps.
std::string TUrlBase::GetApp(TLinkType Kind) const { return FApps.at(Kind); }

std::string TUrlBase::SetApp(TLinkType Kind, const std::string& App) {
  std::string previous = FApps.at(Kind);
  FApps.at(Kind) = App;
  return previous;
}

void TUrlBase::ForgetControl(const TUrlLabel* Control) noexcept {
  // Unlike DetachControl, this neither throws nor checks IsDesigning, and it removes every
  // occurrence of the control.
  FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
  if (FCurrentLink == Control) FCurrentLink = nullptr;
}

}  // namespace urllabel
