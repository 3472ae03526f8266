#pragma once
// Message boxes and the open-file dialog. The platform shows them, through
// the backend.

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/export.h"
#include "vcl/sets.h"

namespace vcl {
struct TEnumTypeInfo;
}

namespace vcl {

// Shows `text` in a modal box with an OK button and returns when it is closed.
VCL_EXPORT void ShowMessage(const std::string& text);

// A modal box with a caption and flags like the platform's message box;
// returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
VCL_EXPORT int MessageBox(std::intptr_t owner, const std::string& text, const std::string& caption,
                          unsigned flags);

// ---- the open-file dialog ----------------------------------------------------

enum TOpenOption : std::uint8_t {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden,
};
using TOpenOptions = TSet<TOpenOption, std::uint32_t>;
VCL_EXPORT const TEnumTypeInfo& OpenOptionTypeInfo();

enum TFileEditStyle : std::uint8_t { fsEdit, fsComboBox };
VCL_EXPORT const TEnumTypeInfo& FileEditStyleTypeInfo();

// One entry of a filter: "Applications (*.exe)" with the patterns {"*.exe"}.
struct VCL_EXPORT TFilterEntry {
  std::string Description;
  std::vector<std::string> Patterns;
  bool operator==(const TFilterEntry&) const = default;
};
// "Description|pattern;pattern|Description|pattern...": a description without
// its pattern is dropped.
VCL_EXPORT std::vector<TFilterEntry> ParseFilter(const std::string& filter);

// What a filter entry selects on this platform, where programs carry no
// extension and "*.*" would miss every name without a dot: "*.exe" stands
// for the files that may be run, "*.*" for every file.
struct VCL_EXPORT TPlatformFilter {
  std::string Description;            // as given, without its bracketed patterns
  std::vector<std::string> Patterns;  // name patterns; "*" for every name
  bool ProgramsOnly = false;          // only files that may be run (folders show always)
  bool operator==(const TPlatformFilter&) const = default;
};
VCL_EXPORT TPlatformFilter ForThisPlatform(const TFilterEntry& entry);

class VCL_EXPORT TOpenDialog : public TComponent {
  VCL_DECLARE_CLASS(TOpenDialog)

 public:
  static constexpr int DefaultFilterIndex = 1;

  explicit TOpenDialog(TComponent* owner);

  const std::string& DefaultExt() const { return FDefaultExt; }
  void setDefaultExt(const std::string& value) { FDefaultExt = value; }
  const std::string& FileName() const { return FFileName; }
  void setFileName(const std::string& value) { FFileName = value; }
  TFileEditStyle FileEditStyle() const { return FFileEditStyle; }
  void setFileEditStyle(TFileEditStyle value) { FFileEditStyle = value; }
  const std::string& Filter() const { return FFilter; }
  void setFilter(const std::string& value) { FFilter = value; }
  // 1-based; 0 (or anything out of range) starts on the first filter.
  int FilterIndex() const { return FFilterIndex; }
  void setFilterIndex(int value) { FFilterIndex = value; }
  const std::string& InitialDir() const { return FInitialDir; }
  void setInitialDir(const std::string& value) { FInitialDir = value; }
  TOpenOptions Options() const { return FOptions; }
  void setOptions(TOpenOptions value) { FOptions = value; }
  const std::string& Title() const { return FTitle; }
  void setTitle(const std::string& value) { FTitle = value; }

  // The filter the dialog starts on, 0-based into ParseFilter(Filter()).
  int StartFilter() const;
  // The dialog picks programs: its default extension is that of programs
  // ("exe", "*.exe" or ".exe"), which programs here do not carry.
  bool PicksPrograms() const;
  // A typed name as the dialog accepts it: the default extension added to a
  // name without one that does not exist as typed (DefaultExt "*.exe" and
  // "exe" both add ".exe").
  std::string WithDefaultExt(const std::string& path) const;
  // Empty when `path` may be accepted under the options; otherwise why not
  // ("File not found", "Path not found").
  std::string Refusal(const std::string& path) const;

  // What a name typed (or picked) while the dialog shows `folder` stands
  // for: the file of that name there (or the path typed, when absolute);
  // when the dialog picks programs and the bare name is no file there, the
  // program of that name on PATH; otherwise the name with the default
  // extension added. Refusal says why the options refuse it (empty: taken).
  struct TChoice {
    std::string FileName;
    std::string Refusal;
  };
  TChoice Choose(const std::string& typed, const std::string& folder) const;

  // Shows the dialog; true when the user accepted a file, whose full path is
  // then FileName.
  virtual bool Execute();

 private:
  std::string FDefaultExt;
  std::string FFileName;
  TFileEditStyle FFileEditStyle = fsEdit;
  std::string FFilter;
  int FFilterIndex = DefaultFilterIndex;
  std::string FInitialDir;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  std::string FTitle;
};

}  // namespace vcl
