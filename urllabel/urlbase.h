#pragma once
// TUrlBase: the process-wide registry of link controls and visited addresses.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "urllabel/linktypes.h"
#include "vcl/classes.h"

namespace vcl {
class TForm;
}

namespace urllabel {

class TUrlLabel;

// Keeps the Visited flag of every attached link control equal to the state
// of its address (its caption; letter case ignored), and keeps two lists of
// addresses: visited ones and known-but-not-visited ones. The lists are the
// registry's own objects; a host program may read, change, save or reset them.
class TUrlBase : public vcl::TObject {
 public:
  TUrlBase();
  ~TUrlBase() override;

  // ---- notifications from the controls ----
  void AttacheControl(TUrlLabel* Control);
  // Raises "Detaching Control that is not registered?" for a control it does
  // not hold; then nothing has changed.
  void DetachControl(TUrlLabel* Control);
  void VisitedChanged(TUrlLabel* Control);
  void CaptionChanged(TUrlLabel* Control, const std::string& NewCaption);
  void SetAll();
  // Drops every reference to a control that is going away, whatever its state
  // flags; the address lists are not touched.
  void ForgetControl(const TUrlLabel* Control) noexcept;
  bool IsAttached(const TUrlLabel* Control) const;
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TUrlLabel* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

  // ---- host interface ----
  // Writes OtherUrls (SaveOtherUrls true) or VisitedUrlList to FileName, one
  // entry a line, each ended by CR LF. The file is replaced atomically. On
  // failure the user is shown "Could not save to file:<name>", then
  // vcl::Exception("SaveFileError") is raised.
  virtual void SaveToFile(bool SaveOtherUrls, const std::string& FileName);
  // Installs App for links of kind Kind and returns the application it replaced.
  virtual std::string SetApp(TLinkType Kind, const std::string& App);
  // Moves every visited address to the end of OtherUrls, in order, and clears
  // Visited on every control that shows one.
  virtual void Reset();
  std::string GetApp(TLinkType Kind) const;

  vcl::TStringList* VisitedUrlList() const { return FVisitedUrlList.get(); }
  vcl::TStringList* OtherUrls() const { return FOtherUrls.get(); }

 private:
  int IndexOfControl(const TUrlLabel* Control) const;

  vcl::TForm* FPropForm = nullptr;
  vcl::TForm* FOWForm = nullptr;
  TUrlLabel* FCurrentLink = nullptr;
  std::vector<TUrlLabel*> FControls;
  std::unique_ptr<vcl::TStringList> FOtherUrls;
  std::unique_ptr<vcl::TStringList> FVisitedUrlList;
  std::array<std::string, LinkTypeCount> FApps;
};

// The registry of the process: created by module initialisation, freed by
// module finalisation; null outside that span.
extern TUrlBase* UrlBase;

}  // namespace urllabel
