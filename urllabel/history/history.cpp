#include "urllabel/history.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "urllabel/history/addressset.h"
#include "urllabel/history/historyfile.h"
#include "urllabel/history/historyformat.h"
#include "vcl/backend.h"
#include "vcl/classes.h"

namespace urllabel {

using detail::TAddressSet;
using detail::THistoryFile;
using detail::THistoryLock;

namespace {

// Compaction waits until the duplicate lines outnumber the addresses, and
// are at least this many, so that it stays rare.
constexpr std::uint64_t kCompactAfter = 16;

std::string Lines(std::uint64_t n) {
  return std::to_string(n) + (n == 1 ? " line" : " lines");
}

}  // namespace

// What one reading of the file found.
struct TUrlHistory::TLoad {
  bool Header = false;  // the first line names the format
  bool Legacy = false;  // a list saved without the header, one address a line
  std::uint64_t BadLines = 0;
  std::uint64_t FirstBad = 0;
  std::string FirstBadWhy;
  std::uint64_t Torn = 0;  // bytes of a last line without its end
};

TUrlHistory::TUrlHistory(TUrlBase& Registry, const std::string& FileName, THistoryOptions Options)
    : FRegistry(&Registry), FOptions(std::move(Options)) {
  if (Registry.Observer() != nullptr)
    throw EHistoryError("The registry has a history attached already");
  try {
    Attach(FileName);
  } catch (const std::bad_alloc&) {
    Detach();
    throw EHistoryError("Not enough memory to read the history file " + PrintableAddress(FileName));
  } catch (const std::length_error&) {
    Detach();
    throw EHistoryError("The history file " + PrintableAddress(FileName) +
                        " holds more addresses than a history can keep");
  } catch (...) {
    Detach();
    throw;
  }
}

TUrlHistory::~TUrlHistory() {
  Detach();
}

void TUrlHistory::Detach() noexcept {
  FWatch.reset();
  if (FNotify >= 0) close(FNotify);
  FNotify = -1;
  if (FRegistry != nullptr && FRegistry->Observer() == this) FRegistry->setObserver(nullptr);
}

const std::string& TUrlHistory::FileName() const {
  return FFile->Name();
}

std::size_t TUrlHistory::Count() const {
  return FSet->VisibleCount();
}

bool TUrlHistory::Contains(std::string_view Address) const {
  std::string folded;
  vcl::FoldCaseInto(Address, folded);
  return FSet->Find(folded) == TAddressSet::fsVisible;
}

void TUrlHistory::Message(const std::string& Text) const {
  if (FOptions.OnMessage)
    FOptions.OnMessage(Text);
  else
    std::cerr << "urllabel: " << Text << "\n";
}

void TUrlHistory::Stop(const std::string& Why) {
  if (FStopped) return;
  FStopped = true;
  FStoring = false;
  FWatch.reset();
  Message(Why + "; visits are no longer stored there");
}

bool TUrlHistory::TooManyDuplicates() const {
  const std::uint64_t duplicates = FAddressLines - FSet->Count();
  return duplicates >= kCompactAfter && duplicates > FSet->Count();
}

// ---------------------------------------------------------------- attaching

void TUrlHistory::Attach(const std::string& FileName) {
  FFile = std::make_unique<THistoryFile>(FileName);
  FSet = std::make_unique<TAddressSet>();
  const TLoad load = Load(nullptr);
  Report(load);
  if (!FFile->Writable()) {
    FStoring = false;
    Message("The history file " + FFile->Name() +
            " may be read but not written; visits are not stored there");
  } else if (FFile->Size() == 0) {
    THistoryLock lock(*FFile);
    if (FFile->Size() == 0) {
      FFile->Append(std::string(detail::HistoryHeader) + "\n");
      FFile->setOffset(detail::HistoryHeader.size() + 1);
    }
  } else if (FLegacy || FFile->Offset() == 0 || TooManyDuplicates()) {
    // A list saved without the header is rewritten in this format; so is a
    // file whose only line was cut short.
    Compact();
  }
  FRegistry->setObserver(this);
  Apply(nullptr);
  VisitArrived();
  if (FOptions.Mode == hmShared) WatchFile();
}

// Reads the whole file into a new set. When `before` is given (the file was
// replaced), an address keeps the visibility it had there; a new one is
// visible in shared mode only.
TUrlHistory::TLoad TUrlHistory::Load(const TAddressSet* before) {
  TLoad load;
  const std::uint64_t size = FFile->Size();
  if (size > THistoryFile::MaxBytes)
    throw EHistoryError("The history file " + FFile->Name() + " holds " +
                        std::to_string(size >> 20) + " MiB; a history file may hold at most " +
                        std::to_string(THistoryFile::MaxBytes >> 20) + " MiB");
  FSet->Clear();
  FAddressLines = 0;
  std::uint64_t number = 0;
  std::string decoded;
  auto bad = [&](const char* why) {
    if (load.BadLines++ == 0) {
      load.FirstBad = number;
      load.FirstBadWhy = why;
    }
  };
  auto take = [&](std::string_view address) {
    vcl::FoldCaseInto(address, FFold);
    if (FFold.size() > TAddressSet::MaxText) return bad("an address longer than 1 MiB");
    const bool visible = before == nullptr || FOptions.Mode == hmShared ||
                         before->Find(FFold) == TAddressSet::fsVisible;
    FSet->Insert(FFold, visible);
    ++FAddressLines;
  };
  auto line = [&](std::string_view text, bool tooLong) {
    ++number;
    if (number == 1 && !tooLong) {
      if (text == detail::HistoryHeader) {
        load.Header = true;
        return;
      }
      if (text.substr(0, detail::HistoryHeader.size() - 2) ==
          detail::HistoryHeader.substr(0, detail::HistoryHeader.size() - 2))
        throw EHistoryError("The history file " + FFile->Name() +
                            " is of another version of this format (" +
                            PrintableAddress(text.substr(0, 40)) + ")");
      load.Legacy = true;
    }
    if (tooLong) {
      if (load.Legacy) NotAHistory(number, "a line longer than 4 MiB");
      return bad("a line longer than 4 MiB");
    }
    if (text.empty()) return;
    if (load.Legacy) {
      if (const char* why = detail::CheckPlainTextLine(text)) NotAHistory(number, why);
      return take(text);
    }
    if (detail::IsPlainLine(text)) return take(text);
    if (const char* why = detail::DecodeLine(text, decoded)) return bad(why);
    take(decoded);
  };
  std::uint64_t rest = 0;
  const std::uint64_t end = FFile->ReadLines(0, line, rest);
  FFile->setOffset(end);
  FLegacy = load.Legacy;
  load.Torn = rest;
  if (rest > 0 && (load.Legacy || number == 0)) {
    // A list saved without the header may end without a line end; so may a
    // file of one address. A cut-short first line of this format is torn.
    const std::string tail = FFile->ReadAt(end, static_cast<std::size_t>(rest));
    if (number > 0 || !IsHeaderStart(tail)) {
      line(tail, false);
      load.Torn = 0;
    }
  }
  return load;
}

bool TUrlHistory::IsHeaderStart(std::string_view text) {
  return detail::HistoryHeader.substr(0, text.size()) == text;
}

[[noreturn]] void TUrlHistory::NotAHistory(std::uint64_t line, const char* why) const {
  throw EHistoryError("The history file " + FFile->Name() + " is not a list of addresses: line " +
                      std::to_string(line) + " holds " + why);
}

void TUrlHistory::Report(const TLoad& load) const {
  if (load.BadLines > 0)
    Message("The history file " + FFile->Name() + " has " + Lines(load.BadLines) +
            " that name no address; they are kept as they are (line " +
            std::to_string(load.FirstBad) + " holds " + load.FirstBadWhy + ")");
  if (load.Torn > 0)
    Message("The last line of the history file " + FFile->Name() +
            " has no line end (a write cut short); it is ignored");
}

// Queues for visiting every listed address the set counts as visited (only
// those new since `before`, when given); and, when attaching, stores the
// visits the registry made before.
void TUrlHistory::Apply(const TAddressSet* before) {
  if (FRegistry == nullptr) return;
  for (const std::string& address : FRegistry->OtherUrls()->Items()) {
    vcl::FoldCaseInto(address, FFold);
    if (FSet->Find(FFold) == TAddressSet::fsVisible &&
        (before == nullptr || before->Find(FFold) != TAddressSet::fsVisible))
      FToVisit.emplace_back(address, false);
  }
  if (before != nullptr) return;
  const std::vector<std::string> visited = FRegistry->VisitedUrlList()->Items();
  for (const std::string& address : visited) Store(address);
}

// The registry is called only here, with no lock held: what it does next may
// store a visit.
void TUrlHistory::VisitArrived() {
  while (!FToVisit.empty()) {
    const auto batch = std::exchange(FToVisit, {});
    for (const auto& [address, shared] : batch) {
      if (shared && FOptions.OnSharedVisit) FOptions.OnSharedVisit(address);
      if (FRegistry != nullptr) FRegistry->VisitAddress(address);
    }
  }
}

// ---------------------------------------------------------------- registry

void TUrlHistory::AddressVisited(const std::string& Address) {
  Store(Address);
}

void TUrlHistory::AddressShown(const std::string& Address) {
  vcl::FoldCaseInto(Address, FFold);
  if (FSet->Find(FFold) == TAddressSet::fsVisible && FRegistry != nullptr)
    FRegistry->VisitAddress(Address);
}

void TUrlHistory::RegistryDestroyed() {
  FRegistry = nullptr;
}

// ---------------------------------------------------------------- writing

void TUrlHistory::Store(const std::string& Address) {
  if (Address.empty()) return;
  vcl::FoldCaseInto(Address, FFold);
  if (FFold.size() > TAddressSet::MaxText) return;
  const TAddressSet::TFind found = FSet->Find(FFold);
  if (found == TAddressSet::fsVisible) return;
  if (found == TAddressSet::fsHidden || !FStoring) {
    // The file holds it already; or nothing is stored, and the process
    // still counts the visit.
    FSet->Insert(FFold, true);
    return;
  }
  const std::string folded = FFold;
  try {
    THistoryLock lock(*FFile);
    FileChanged(true);
    CatchUp();
    // Lines of this format must not be appended to a list of another.
    if (FLegacy) CompactLocked();
    // Another process may have stored it meanwhile.
    if (FSet->Find(folded) == TAddressSet::fsAbsent) {
      // Bytes after the last whole line are a write cut short: under the
      // lock nobody is writing, and a line appended to them would join them.
      if (FFile->Size() > FFile->Offset()) FFile->Truncate(FFile->Offset());
      std::string line;
      detail::EscapeAddressInto(Address, line);
      line += '\n';
      FFile->Append(line);
      FFile->setOffset(FFile->Offset() + line.size());
      ++FAddressLines;
    }
    FSet->Insert(folded, true);
  } catch (const EHistoryError& e) {
    FSet->Insert(folded, true);
    Stop(e.Message());
  } catch (const std::bad_alloc&) {
    Stop("Not enough memory to store a visit in the history file " + FFile->Name());
  }
  VisitArrived();
}

// Reads what others appended since the last reading. In shared mode what is
// new is visible and turns its links visited; in private mode it is only
// known, so that it is not stored twice.
void TUrlHistory::CatchUp() {
  const std::uint64_t size = FFile->Size();
  if (size <= FFile->Offset()) return;
  // Nothing whole was there when it was read: it starts with the header.
  if (FFile->Offset() == 0) return Reload();
  if (size > THistoryFile::MaxBytes)
    throw EHistoryError("The history file " + FFile->Name() + " has grown past " +
                        std::to_string(THistoryFile::MaxBytes >> 20) + " MiB");
  const bool shared = FOptions.Mode == hmShared;
  std::vector<std::string> arrived;
  std::string decoded;
  std::uint64_t badLines = 0;
  auto take = [&](std::string_view address) {
    vcl::FoldCaseInto(address, FFold);
    if (FFold.size() > TAddressSet::MaxText) return;
    ++FAddressLines;
    if (FSet->Insert(FFold, shared) == TAddressSet::fsAbsent && shared)
      arrived.emplace_back(address);
  };
  auto line = [&](std::string_view text, bool tooLong) {
    if (tooLong) {
      ++badLines;
    } else if (text.empty()) {
    } else if (detail::IsPlainLine(text)) {
      take(text);
    } else if (detail::DecodeLine(text, decoded) == nullptr) {
      take(decoded);
    } else {
      ++badLines;
    }
  };
  std::uint64_t rest = 0;
  FFile->setOffset(FFile->ReadLines(FFile->Offset(), line, rest));
  if (badLines > 0)
    Message("The history file " + FFile->Name() + " gained " + Lines(badLines) +
            " that name no address; they are left as they are");
  for (std::string& address : arrived) FToVisit.emplace_back(std::move(address), true);
}

// Follows the file when its name now holds another file, or none; returns
// true when the set was read anew or emptied. `create`: a removed file is
// started again (a visit is being stored).
bool TUrlHistory::FileChanged(bool create) {
  bool reopened = false;
  for (THistoryFile::TWhere where; (where = FFile->Where()) != THistoryFile::fwSame;) {
    if (where == THistoryFile::fwRemoved) {
      if (!create) {
        if (!FRemovalNoted)
          Message("The history file " + FFile->Name() +
                  " was removed; the next visit starts a new one");
        FRemovalNoted = true;
        FSet->Clear();
        FAddressLines = 0;
        return true;
      }
      if (!FRemovalNoted)
        Message("The history file " + FFile->Name() + " was removed; a new one was started");
    }
    FFile->Reopen(where == THistoryFile::fwRemoved);
    reopened = true;
  }
  FRemovalNoted = false;
  // Cut shorter in place, it is read again from the start.
  if (!reopened && FFile->Size() >= FFile->Offset()) return false;
  Reload();
  if (FOptions.Mode == hmShared && FFileWatch >= 0) WatchPath();
  if (create && FFile->Size() == 0) {
    FFile->Append(std::string(detail::HistoryHeader) + "\n");
    FFile->setOffset(detail::HistoryHeader.size() + 1);
  }
  return true;
}

// Reads the file anew; what it holds that the process did not count as
// visited before turns visited (in shared mode).
void TUrlHistory::Reload() {
  auto before = std::make_unique<TAddressSet>();
  std::swap(before, FSet);
  const TLoad load = Load(before.get());
  Report(load);
  Apply(before.get());
}

// Rewrites the file with each address once, in the order first stored, and
// the lines it could not read as they were; under the lock, from what the
// file holds then. Never writes fewer addresses than the file holds.
void TUrlHistory::Compact() {
  THistoryLock lock(*FFile);
  CompactLocked();
}

void TUrlHistory::CompactLocked() {
  FileChanged(true);
  CatchUp();
  std::string out(detail::HistoryHeader);
  out += '\n';
  std::string decoded;
  std::uint64_t number = 0;
  std::uint64_t written = 0;
  bool legacy = false;
  auto take = [&](std::string_view address) {
    vcl::FoldCaseInto(address, FFold);
    if (FFold.size() > TAddressSet::MaxText) {
      out.append(address);  // kept as it was
      out += '\n';
      return;
    }
    if (!FSet->MarkOnce(FFold)) return;
    detail::EscapeAddressInto(address, out);
    out += '\n';
    ++written;
  };
  auto line = [&](std::string_view text, bool tooLong) {
    ++number;
    if (number == 1) {
      if (text == detail::HistoryHeader) return;
      legacy = true;
    }
    if (tooLong || text.empty()) return;
    if (legacy || detail::IsPlainLine(text)) return take(text);
    if (detail::DecodeLine(text, decoded) == nullptr) return take(decoded);
    out.append(text);
    out += '\n';
  };
  std::uint64_t rest = 0;
  const std::uint64_t end = FFile->ReadLines(0, line, rest);
  if (rest > 0 && (legacy || number == 0)) {
    const std::string tail = FFile->ReadAt(end, static_cast<std::size_t>(rest));
    if (number > 0 || !IsHeaderStart(tail)) line(tail, false);
  }
  FSet->ClearMarks();
  if (written != FSet->Count()) {
    // The file is not what it was read as a moment ago: leave it.
    Message("The history file " + FFile->Name() + " changed while it was compacted; left as it is");
    return;
  }
  FFile->Replace(out);
  FAddressLines = written;
  FLegacy = false;
}

void TUrlHistory::Forget() {
  if (!FFile->Writable())
    throw EHistoryError("The history file " + FFile->Name() + " may not be written");
  THistoryLock lock(*FFile);
  for (THistoryFile::TWhere where; (where = FFile->Where()) != THistoryFile::fwSame;)
    FFile->Reopen(where == THistoryFile::fwRemoved);
  FFile->Replace(std::string(detail::HistoryHeader) + "\n");
  FSet->Clear();
  FAddressLines = 0;
}

// ---------------------------------------------------------------- sharing

void TUrlHistory::WatchFile() {
  FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FNotify < 0)
    throw EHistoryError("The history file " + FFile->Name() +
                        " cannot be watched for changes: " + std::strerror(errno));
  // The folder tells when the name is given another file (a compaction
  // renames one over it) or removed; the file tells of appends.
  FDirWatch = inotify_add_watch(FNotify, FFile->Folder().c_str(),
                                IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
  if (FDirWatch < 0)
    throw EHistoryError("The folder of the history file " + FFile->Name() +
                        " cannot be watched for changes: " + std::strerror(errno));
  WatchPath();
  FWatch = vcl::CurrentBackend().WatchDescriptor(FNotify, [this] { CheckForChanges(); });
}

void TUrlHistory::WatchPath() {
  if (FFileWatch >= 0) inotify_rm_watch(FNotify, FFileWatch);
  FFileWatch = inotify_add_watch(FNotify, FFile->Path().c_str(), IN_MODIFY);
}

void TUrlHistory::CheckForChanges() {
  if (FNotify < 0) return;
  // What happened matters less than how the file stands now.
  alignas(inotify_event) char events[4096];
  while (read(FNotify, events, sizeof events) > 0) {
  }
  if (FStopped) return;
  try {
    if (!FileChanged(false)) CatchUp();
    if (FStoring && (FLegacy || TooManyDuplicates())) Compact();
  } catch (const EHistoryError& e) {
    Stop(e.Message());
  } catch (const std::bad_alloc&) {
    Stop("Not enough memory to read the history file " + FFile->Name());
  }
  VisitArrived();
}

// ---------------------------------------------------------------- the place

std::string DefaultHistoryFile() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
      throw EHistoryError("No folder for the history file: neither XDG_DATA_HOME nor HOME is set");
    base = std::string(home) + "/.local/share";
  }
  std::string folder;
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t next = base.find('/', at + 1);
    folder = base.substr(0, next);
    at = next;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      throw EHistoryError("The folder " + PrintableAddress(folder) +
                          " cannot be made: " + std::strerror(errno));
  }
  folder = base + "/urllabel";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EHistoryError("The folder " + PrintableAddress(folder) +
                        " cannot be made: " + std::strerror(errno));
  return folder + "/visited-addresses";
}

}  // namespace urllabel
