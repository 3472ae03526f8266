#pragma once
// Not installed. The part of TUrlBase that keeps attached controls and
// address lists in step: the module's engine keeps indexes; the tests hold it
// to a literal model that walks everything on every change, call for call.

#include <cstddef>
#include <memory>
#include <string>

#include "urllabel/registry/urlbase.h"

namespace urllabel::detail {

class TRegistryEngineImpl {
 public:
  TRegistryEngineImpl(vcl::TStringList& Visited, vcl::TStringList& Other)
      : FVisitedUrlList(Visited), FOtherUrls(Other) {}
  virtual ~TRegistryEngineImpl() = default;
  TRegistryEngineImpl(const TRegistryEngineImpl&) = delete;
  TRegistryEngineImpl& operator=(const TRegistryEngineImpl&) = delete;

  virtual void AttacheControl(TUrlLabel* Control) = 0;
  virtual void DetachControl(TUrlLabel* Control) = 0;
  virtual void VisitedChanged(TUrlLabel* Control) = 0;
  virtual void CaptionChanged(TUrlLabel* Control, const std::string& NewCaption) = 0;
  virtual void SetAll() = 0;
  virtual void Reset() = 0;
  virtual void VisitAddress(const std::string& Address) = 0;
  virtual void ForgetControl(const TUrlLabel* Control) noexcept = 0;
  virtual void ControlStored(const TUrlLabel* Control) = 0;
  virtual bool IsAttached(const TUrlLabel* Control) const = 0;
  virtual int ControlCount() const = 0;
  virtual TUrlLabel* Controls(int index) const = 0;

 protected:
  static void WriteVisitedFlag(TUrlLabel* Control, bool Value) {
    TUrlBase::WriteVisitedFlag(Control, Value);
  }
  // For the registry's observer: an address went into VisitedUrlList, or an
  // address in neither list went into OtherUrls for a link that shows it.
  void NoteVisited(const std::string& Address) {
    if (FRegistry != nullptr) FRegistry->Note(TUrlBase::nkVisited, Address);
  }
  void NoteShown(const std::string& Address) {
    if (FRegistry != nullptr) FRegistry->Note(TUrlBase::nkShown, Address);
  }

  vcl::TStringList& FVisitedUrlList;
  vcl::TStringList& FOtherUrls;

 private:
  friend class urllabel::TUrlBase;
  TUrlBase* FRegistry = nullptr;
};

std::unique_ptr<TRegistryEngineImpl> MakeFastEngine(vcl::TStringList& Visited,
                                                    vcl::TStringList& Other);

}  // namespace urllabel::detail
