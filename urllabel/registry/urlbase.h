#pragma once
// TUrlBase: the process-wide registry of link controls and visited addresses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "urllabel/export.h"
#include "urllabel/linktypes.h"
#include "vcl/classes.h"

namespace vcl {
class TForm;
class TComboBox;
class TOpenDialog;
}  // namespace vcl

namespace urllabel {

class TUrlLabel;

// What the last activation that reached the desktop asked for and how it
// went. A cancelled activation leaves it as it was.
struct TActivationReport {
  std::string LinkName;     // the link's Name
  std::string Url;          // the URL it opened, or gave the program
  std::string Application;  // the program started with the URL; empty: the desktop's handler
  std::int32_t Result = 0;  // as the after event receives it: above 32 on success
  std::string Reason;       // why it failed, in the desktop's own words; empty on success
};

namespace detail {
class TRegistryEngineImpl;
}

// Learns what the registry records, so that something beside it (a stored
// history) can keep in step. Each call comes once the outermost registry
// operation has returned, never in the middle of one, so the observer may
// call the registry again.
class URLLABEL_EXPORT TUrlBaseObserver {
 public:
  virtual ~TUrlBaseObserver() = default;
  // Address went into VisitedUrlList (again, when the registry lists it anew).
  virtual void AddressVisited(const std::string& Address) = 0;
  // Address, in neither list before, went into OtherUrls because a link
  // shows it and is not visited.
  virtual void AddressShown(const std::string& Address) = 0;
  // The registry is being destroyed; no call follows.
  virtual void RegistryDestroyed() = 0;
};

// Keeps the Visited flag of every attached link control equal to the state
// of its address (its caption; letter case ignored), and keeps two lists of
// addresses: visited ones and known-but-not-visited ones. The lists are the
// registry's own objects; a host program may read, change, save or reset them.
// Every change costs time in proportion to the links it affects.
class URLLABEL_EXPORT TUrlBase : public vcl::TObject {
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
  bool IsAttached(const TUrlLabel* Control) const;
  // The attached controls in the order they were attached.
  int ControlCount() const;
  TUrlLabel* Controls(int index) const;

  // ---- host interface ----
  // Writes OtherUrls (SaveOtherUrls true) or VisitedUrlList to FileName, one
  // entry a line, each ended by CR LF. The file is replaced atomically. On
  // failure the user is shown "Could not save to file:<name>", then
  // vcl::EInOutError("SaveFileError") is raised, carrying the system's error
  // code and, where that code alone would lose it, the reason in words
  // (Reason: "not a regular file (a FIFO)"). Only a regular file (or a new name) is replaced; see
  // vcl::WriteFileAtomically.
  virtual void SaveToFile(bool SaveOtherUrls, const std::string& FileName);
  // Installs App for links of kind Kind and returns the application it replaced.
  virtual std::string SetApp(TLinkType Kind, const std::string& App);
  // Moves every visited address to the end of OtherUrls, in order, and clears
  // Visited on every control that shows one.
  virtual void Reset();
  // Marks an address visited as a successful execution of a link showing it
  // would: when Address (letter case ignored) stands in OtherUrls, that entry
  // moves to the end of VisitedUrlList and every attached control that shows
  // it turns visited and repaints. Otherwise nothing changes.
  void VisitAddress(const std::string& Address);
  // One observer at a time; nullptr for none. The registry does not own it.
  void setObserver(TUrlBaseObserver* Observer);
  TUrlBaseObserver* Observer() const { return FObserver; }
  std::string GetApp(TLinkType Kind) const;
  // Activates a link: the before and execute events may cancel; then the
  // desktop opens the URL (or the application set for the link's kind starts
  // with the URL as its argument); on success every link with the address
  // turns visited; the after event receives the result (> 32 is success).
  // The events' Sender is the registry.
  void ExecuteMe(TUrlLabel* Link);
  // The last activation, kept from just before its after event until the
  // next one: a host reads why an open failed here.
  const TActivationReport& LastActivation() const { return FLastActivation; }

  // ---- the dialogs ----
  // The open-with dialog: launches Link once with an application chosen from
  // the list (the shell association, every application installed for some
  // kind, or one picked with "&Change"), then puts back the application its
  // kind had. Returns once the dialog is closed and freed; an exception from
  // the launch still restores the application and frees the dialog first.
  void MakeOWForm(TUrlLabel* Link);
  // The "&Change" button of the open-with dialog: picks an executable through
  // the open-file dialog and selects it in the application list.
  void ChgClicked(vcl::TObject* Sender);
  // The read-only properties dialog of Link. Returns once it is closed and freed.
  void MakePropForm(TUrlLabel* Link);
  // The open-file dialog behind "&Change"; lives as long as the registry.
  vcl::TOpenDialog* OpenDialog() const { return FOpenDialog.get(); }

  vcl::TStringList* VisitedUrlList() const { return FVisitedUrlList.get(); }
  vcl::TStringList* OtherUrls() const { return FOtherUrls.get(); }

 protected:
  // Makes the part that keeps controls and lists in step (registry/engine.h).
  using TEngineFactory = std::unique_ptr<detail::TRegistryEngineImpl> (*)(vcl::TStringList& Visited,
                                                                          vcl::TStringList& Other);
  // A registry on another engine (null: the module's own): the tests hold the
  // indexed engine to a model that rescans everything.
  explicit TUrlBase(TEngineFactory MakeEngine);

 private:
  friend class detail::TRegistryEngineImpl;
  // The engines write a control's flag through here, without its setter.
  static void WriteVisitedFlag(TUrlLabel* Control, bool Value);

  // The launch step of the open-with dialog, once it closed with OK.
  void LaunchWithChosenApp(TUrlLabel* Link);

  // What only the controls tell the registry.
  friend class TUrlLabel;
  // Drops every reference to a control that is going away, whatever its state
  // flags; the address lists are not touched.
  void ForgetControl(const TUrlLabel* Control) noexcept;
  // The control has stored a new caption or visited flag, whether or not it
  // told the registry (it does not while loading or designing). Keeps the
  // indexes in step; no flag changes, no list changes, no repaint.
  void ControlStored(const TUrlLabel* Control);

  // What the engines record for the observer; delivered when the outermost
  // operation returns (see Operation).
  enum TNoteKind : std::uint8_t { nkVisited, nkShown };
  void Note(TNoteKind Kind, const std::string& Address);
  template <class F>
  void Operation(F&& Body);
  void Deliver();

  // The open-with dialog's list of applications, while it is shown.
  vcl::TComboBox* FAppCombo = nullptr;
  std::unique_ptr<vcl::TOpenDialog> FOpenDialog;
  std::unique_ptr<vcl::TStringList> FOtherUrls;
  std::unique_ptr<vcl::TStringList> FVisitedUrlList;
  std::array<std::string, LinkTypeCount> FApps;
  TActivationReport FLastActivation;
  std::unique_ptr<detail::TRegistryEngineImpl> FEngine;
  TUrlBaseObserver* FObserver = nullptr;
  std::vector<std::pair<TNoteKind, std::string>> FNotes;
  int FDepth = 0;
  bool FDelivering = false;
};

// The registry of the process: created by module initialisation, freed by
// module finalisation; null outside that span.
extern URLLABEL_EXPORT TUrlBase* UrlBase;

}  // namespace urllabel
