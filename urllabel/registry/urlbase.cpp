#include "urllabel/registry/urlbase.h"

#include <cerrno>
#include <new>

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
}

TUrlBase::~TUrlBase() = default;

void TUrlBase::WriteVisitedFlag(TUrlLabel* Control, bool Value) {
  Control->WriteVisitedFlag(Value);
}

void TUrlBase::AttacheControl(TUrlLabel* Control) {
  FEngine->AttacheControl(Control);
}
void TUrlBase::DetachControl(TUrlLabel* Control) {
  FEngine->DetachControl(Control);
}
void TUrlBase::VisitedChanged(TUrlLabel* Control) {
  FEngine->VisitedChanged(Control);
}
void TUrlBase::CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) {
  FEngine->CaptionChanged(Control, NewCaption);
}
void TUrlBase::SetAll() {
  FEngine->SetAll();
}
void TUrlBase::Reset() {
  FEngine->Reset();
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
  // The message stays "SaveFileError"; the system's reason travels with it.
  int reason = 0;
  try {
    vcl::WriteFileAtomically(FileName, list.Text());
    return;
  } catch (const vcl::EInOutError& e) {
    reason = e.ErrorCode();
  } catch (const std::bad_alloc&) {
    reason = ENOMEM;
  } catch (...) {
    reason = EIO;
  }
  vcl::ShowMessage("Could not save to file:" + FileName);
  throw vcl::EInOutError("SaveFileError", reason);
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
