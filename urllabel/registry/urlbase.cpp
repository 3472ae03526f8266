#include "urllabel/registry/urlbase.h"

#include <cerrno>
#include <new>
#include <utility>

#include "urllabel/registry/engine.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/dialogs.h"

namespace urllabel {

TUrlBase* UrlBase = nullptr;

TUrlBase::TUrlBase() : TUrlBase(nullptr) {}

TUrlBase::TUrlBase(TEngineFactory MakeEngine)
    : FOtherUrls(std::make_unique<vcl::TStringList>()),
      FVisitedUrlList(std::make_unique<vcl::TStringList>()),
      FEngine(MakeEngine != nullptr ? MakeEngine(*FVisitedUrlList, *FOtherUrls)
                                    : detail::MakeFastEngine(*FVisitedUrlList, *FOtherUrls)) {
  // The "&Change" button of the open-with dialog picks an existing program
  // in an existing folder; the dialog accepts nothing else.
  FOpenDialog = std::make_unique<vcl::TOpenDialog>(nullptr);
  FOpenDialog->setDefaultExt("*.exe");
  FOpenDialog->setFileEditStyle(vcl::fsEdit);
  FOpenDialog->setFilter("Applications (*.exe)|*.exe|All files (*.*)|*.*");
  FOpenDialog->setFilterIndex(0);
  FOpenDialog->setOptions({vcl::ofExtensionDifferent, vcl::ofPathMustExist, vcl::ofFileMustExist});
  FOpenDialog->setTitle("Select application for ...");
  FEngine->FRegistry = this;
}

TUrlBase::~TUrlBase() {
  if (FObserver != nullptr) std::exchange(FObserver, nullptr)->RegistryDestroyed();
}

void TUrlBase::WriteVisitedFlag(TUrlLabel* Control, bool Value) {
  Control->WriteVisitedFlag(Value);
}

// Operations re-enter one another through the controls' setters; the
// observer hears of what they recorded only once the outermost has returned,
// when the lists and flags agree again. An operation that raises keeps its
// notes for the next one to deliver.
template <class F>
void TUrlBase::Operation(F&& Body) {
  {
    const vcl::TValueRollback<int> depth(FDepth, FDepth + 1);
    Body();
  }
  if (FDepth == 0 && !FNotes.empty() && !FDelivering) Deliver();
}

void TUrlBase::Note(TNoteKind Kind, const std::string& Address) {
  if (FObserver != nullptr) FNotes.emplace_back(Kind, Address);
}

void TUrlBase::Deliver() {
  const vcl::TValueRollback<bool> delivering(FDelivering, true);
  // What the observer's own calls record joins the queue and is delivered
  // in turn.
  while (!FNotes.empty() && FObserver != nullptr) {
    auto notes = std::exchange(FNotes, {});
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (FObserver == nullptr) break;
      try {
        if (notes[i].first == nkVisited)
          FObserver->AddressVisited(notes[i].second);
        else
          FObserver->AddressShown(notes[i].second);
      } catch (...) {
        FNotes.insert(FNotes.begin(), std::make_move_iterator(notes.begin() + i + 1),
                      std::make_move_iterator(notes.end()));
        throw;
      }
    }
  }
  if (FObserver == nullptr) FNotes.clear();
}

void TUrlBase::setObserver(TUrlBaseObserver* Observer) {
  if (FObserver == Observer) return;
  FObserver = Observer;
  FNotes.clear();
}

void TUrlBase::AttacheControl(TUrlLabel* Control) {
  Operation([&] { FEngine->AttacheControl(Control); });
}
void TUrlBase::DetachControl(TUrlLabel* Control) {
  Operation([&] { FEngine->DetachControl(Control); });
}
void TUrlBase::VisitedChanged(TUrlLabel* Control) {
  Operation([&] { FEngine->VisitedChanged(Control); });
}
void TUrlBase::CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) {
  Operation([&] { FEngine->CaptionChanged(Control, NewCaption); });
}
void TUrlBase::SetAll() {
  Operation([&] { FEngine->SetAll(); });
}
void TUrlBase::Reset() {
  Operation([&] { FEngine->Reset(); });
}
void TUrlBase::VisitAddress(const std::string& Address) {
  Operation([&] { FEngine->VisitAddress(Address); });
}
void TUrlBase::ControlStored(const TUrlLabel* Control) {
  FEngine->ControlStored(Control);
}
bool TUrlBase::IsAttached(const TUrlLabel* Control) const {
  return FEngine->IsAttached(Control);
}
int TUrlBase::ControlCount() const {
  return FEngine->ControlCount();
}
TUrlLabel* TUrlBase::Controls(int index) const {
  return FEngine->Controls(index);
}

void TUrlBase::ForgetControl(const TUrlLabel* Control) noexcept {
  FEngine->ForgetControl(Control);
}

void TUrlBase::SaveToFile(bool SaveOtherUrls, const std::string& FileName) {
  const vcl::TStringList& list = SaveOtherUrls ? *FOtherUrls : *FVisitedUrlList;
  // The message stays "SaveFileError"; the system's reason travels with it,
  // in words too where its code alone would lose them.
  int reason = 0;
  std::string words;
  try {
    vcl::WriteFileAtomically(FileName, list.Text());
    return;
  } catch (const vcl::EInOutError& e) {
    reason = e.ErrorCode();
    words = e.Reason();
  } catch (const std::bad_alloc&) {
    reason = ENOMEM;
  } catch (...) {
    reason = EIO;
  }
  vcl::ShowMessage("Could not save to file:" + FileName);
  throw vcl::EInOutError("SaveFileError", reason, std::move(words));
}

std::string TUrlBase::GetApp(TLinkType Kind) const {
  return FApps.at(Kind);
}

std::string TUrlBase::SetApp(TLinkType Kind, const std::string& App) {
  std::string previous = FApps.at(Kind);
  FApps.at(Kind) = App;
  return previous;
}

}  // namespace urllabel
