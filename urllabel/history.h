#pragma once
// TUrlHistory: the registry's visited addresses kept in a file, across runs,
// crashes and programs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "urllabel/export.h"
#include "urllabel/registry/urlbase.h"
#include "vcl/sysutils.h"

namespace vcl {
class TDescriptorWatch;
}

namespace urllabel {

namespace detail {
class TAddressSet;
class THistoryFile;
}  // namespace detail

// What TUrlHistory raises when it cannot attach or cannot go on: the message
// names the file and says why, ready to be shown as it is.
class URLLABEL_EXPORT EHistoryError : public vcl::Exception {
 public:
  using vcl::Exception::Exception;
};

enum THistoryMode : std::uint8_t {
  hmPrivate,  // the file is read once, when attached
  hmShared,   // what other processes store while attached turns links visited too
};

struct URLLABEL_EXPORT THistoryOptions {
  THistoryMode Mode = hmPrivate;
  // Told of trouble met while attached (a visit that could not be stored, a
  // file removed, replaced or unreadable) and of lines that could not be
  // read; each text names the file. Without it the texts go to standard error.
  std::function<void(const std::string& Message)> OnMessage;
  // Shared mode: told of each address another process stored.
  std::function<void(const std::string& Address)> OnSharedVisit;
};

// Keeps the visited addresses of a registry in a file. Once attached:
//  - every address the file holds counts as visited: a link that shows one
//    turns visited through the registry's own path (VisitAddress), when the
//    history is attached and whenever a link newly shows the address;
//  - every address the registry marks visited is appended to the file at
//    once, as one whole line, before the registry's operation returns to the
//    caller, so a process killed right after a visit has lost nothing;
//  - in shared mode, what other processes append is read as soon as the
//    file changes (inotify, watched through the backend's event loop) and
//    turns their links visited here too.
// Unmarking a link and Reset keep their in-process meaning and leave the
// file alone; Forget empties the file. Everything runs on the GUI thread.
//
// The file is UTF-8 text: the line "#urllabel-history 1", then one address a
// line, ended by LF; a backslash is written "\\" and control characters
// "\xHH". See the README for what happens with bad files.
class URLLABEL_EXPORT TUrlHistory : private TUrlBaseObserver {
 public:
  // Opens FileName (creating it, readable by its owner only, when missing),
  // reads it, and attaches to Registry, which must not have another observer.
  // Raises EHistoryError when the file cannot be used; nothing has changed then.
  TUrlHistory(TUrlBase& Registry, const std::string& FileName, THistoryOptions Options = {});
  // Detaches; the file stays as it is.
  ~TUrlHistory() override;
  TUrlHistory(const TUrlHistory&) = delete;
  TUrlHistory& operator=(const TUrlHistory&) = delete;

  // The name as given, control characters escaped: fit for messages.
  const std::string& FileName() const;
  THistoryMode Mode() const { return FOptions.Mode; }
  // Addresses this process counts as stored (letter case aside): what the
  // file held when attached, what it stored since, and in shared mode what
  // others stored.
  std::size_t Count() const;
  // Letter case ignored; takes the same time however many addresses are stored.
  bool Contains(std::string_view Address) const;
  // False once a failure stopped the storing (see OnMessage); links keep working.
  bool Storing() const { return FStoring; }

  // Forgets the stored history: the file is replaced, atomically, by an empty
  // history. The registry's lists and the links' flags stay as they are.
  void Forget();

  // Shared mode: reads what other processes stored since the last call and
  // turns their links visited. Under a backend with an event loop this runs
  // by itself when the file changes; a host without one waits for Handle()
  // to become readable (poll(2)) and then calls this.
  void CheckForChanges();
  // The change-notification descriptor; -1 in private mode.
  int Handle() const { return FNotify; }

 private:
  void AddressVisited(const std::string& Address) override;
  void AddressShown(const std::string& Address) override;
  void RegistryDestroyed() override;

  struct TLoad;
  void Attach(const std::string& FileName);
  void Detach() noexcept;
  TLoad Load(const detail::TAddressSet* before);
  [[noreturn]] void NotAHistory(std::uint64_t line, const char* why) const;
  void Report(const TLoad& load) const;
  static bool IsHeaderStart(std::string_view text);
  void Apply(const detail::TAddressSet* before);
  void VisitArrived();
  void Store(const std::string& Address);
  void CatchUp();
  bool FileChanged(bool create);
  void Reload();
  bool TooManyDuplicates() const;
  void Compact();
  void CompactLocked();
  void Message(const std::string& Text) const;
  void Stop(const std::string& Why);
  void WatchFile();
  void WatchPath();

  TUrlBase* FRegistry;
  THistoryOptions FOptions;
  std::unique_ptr<detail::THistoryFile> FFile;
  std::unique_ptr<detail::TAddressSet> FSet;
  // Lines the file holds that name an address (duplicates included).
  std::uint64_t FAddressLines = 0;
  bool FLegacy = false;  // the file is a list saved without the header
  bool FStoring = true;
  bool FStopped = false;  // by a failure
  bool FRemovalNoted = false;
  // Addresses to visit once no lock is held; true: another process stored it.
  std::vector<std::pair<std::string, bool>> FToVisit;
  int FNotify = -1;
  int FDirWatch = -1;
  int FFileWatch = -1;
  std::unique_ptr<vcl::TDescriptorWatch> FWatch;
  std::string FFold;  // reused for folding
};

// The file a host uses when the user names none: "visited-addresses" in the
// folder "urllabel" under $XDG_DATA_HOME, or under ~/.local/share when that
// is unset or not absolute. The folders are made (owner only) when missing;
// raises EHistoryError when they cannot be.
URLLABEL_EXPORT std::string DefaultHistoryFile();

// The address as it may be shown on a terminal or in a message: a backslash
// as "\\", control characters (C0, DEL, C1) and bytes that are not UTF-8 as
// "\xHH" per byte; everything else as it is. The history file uses the same.
URLLABEL_EXPORT std::string PrintableAddress(std::string_view Address);

}  // namespace urllabel
