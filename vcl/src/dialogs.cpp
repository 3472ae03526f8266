/*
 * Turns Win32-style message-box flags into a backend request and maps the answer back, and gives
 * TOpenDialog the parts the backend's open dialog relies on. Filter strings are parsed into
 * description and pattern entries and adapted to this platform, where a "*.exe" filter means
 * programs. A name typed into the dialog is resolved by Choose: joined to the folder, matched to a
 * program on PATH or given the default extension, then checked by Refusal against the Options.
 * Execute hands the whole dialog to the backend.
 */
#include "vcl/dialogs.h"

#include <sys/stat.h>

#include "vcl/backend.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"
#include "vcl/typinfo.h"

namespace vcl {

// With no Application the box gets owner 0 and an empty caption.
void ShowMessage(const std::string& text) {
  MessageBox(Application != nullptr ? Application->Handle() : 0, text,
             Application != nullptr ? Application->Title() : std::string(), MB_OK);
}

int MessageBox(std::intptr_t owner, const std::string& text, const std::string& caption,
               unsigned flags) {
  TMessageBoxRequest request;
  request.Owner = owner;
  request.Text = text;
  request.Caption = caption;
  // The low four bits pick the buttons; any value not listed here gives a lone OK button.
  switch (flags & 0xF) {
    case MB_OKCANCEL:
      request.Buttons = TMessageButtons::OkCancel;
      break;
    case MB_YESNOCANCEL:
      request.Buttons = TMessageButtons::YesNoCancel;
      break;
    case MB_YESNO:
      request.Buttons = TMessageButtons::YesNo;
      break;
    default:
      request.Buttons = TMessageButtons::Ok;
      break;
  }
  // The next four bits pick the icon; any other value leaves the request's icon as it was built.
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      request.Icon = TMessageIcon::Error;
      break;
    case MB_ICONQUESTION:
      request.Icon = TMessageIcon::Question;
      break;
    case MB_ICONWARNING:
      request.Icon = TMessageIcon::Warning;
      break;
    case MB_ICONINFORMATION:
      request.Icon = TMessageIcon::Information;
      break;
    default:
      break;
  }
  // Any answer not listed, including OK, comes back as IDOK.
  switch (CurrentBackend().MessageBox(request)) {
    case TMessageAnswer::Cancel:
      return IDCANCEL;
    case TMessageAnswer::Yes:
      return IDYES;
    case TMessageAnswer::No:
      return IDNO;
    default:
      return IDOK;
  }
}

// ---- the open-file dialog ----------------------------------------------------

const TEnumTypeInfo& OpenOptionTypeInfo() {
  static const TEnumTypeInfo info{"TOpenOption", {"ofReadOnly",
                                                  "ofOverwritePrompt",
                                                  "ofHideReadOnly",
                                                  "ofNoChangeDir",
                                                  "ofShowHelp",
                                                  "ofNoValidate",
                                                  "ofAllowMultiSelect",
                                                  "ofExtensionDifferent",
                                                  "ofPathMustExist",
                                                  "ofFileMustExist",
                                                  "ofCreatePrompt",
                                                  "ofShareAware",
                                                  "ofNoReadOnlyReturn",
                                                  "ofNoTestFileCreate",
                                                  "ofNoNetworkButton",
                                                  "ofNoLongNames",
                                                  "ofOldStyleDialog",
                                                  "ofNoDereferenceLinks",
                                                  "ofEnableIncludeNotify",
                                                  "ofEnableSizing",
                                                  "ofDontAddToRecent",
                                                  "ofForceShowHidden"}};
  return info;
}

const TEnumTypeInfo& FileEditStyleTypeInfo() {
  static const TEnumTypeInfo info{"TFileEditStyle", {"fsEdit", "fsComboBox"}};
  return info;
}

// Example: "Text (*.txt)|*.txt; *.log|All|" splits into four parts and yields one entry, "Text
// (*.txt)" with "*.txt" and "*.log". "All" is dropped because its pattern part is empty, and a
// last description with no pattern part is ignored.
std::vector<TFilterEntry> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find('|', start);
    parts.push_back(
        filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<TFilterEntry> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFilterEntry e{parts[i], {}};
    std::size_t p = 0;
    const std::string& patterns = parts[i + 1];
    for (;;) {
      const std::size_t semi = patterns.find(';', p);
      std::string one =
          patterns.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      // Only spaces are trimmed, and a piece made only of spaces adds no pattern.
      const auto first = one.find_first_not_of(' ');
      const auto last = one.find_last_not_of(' ');
      if (first != std::string::npos) e.Patterns.push_back(one.substr(first, last - first + 1));
      if (semi == std::string::npos) break;
      p = semi + 1;
    }
    if (!e.Patterns.empty()) out.push_back(std::move(e));
  }
  return out;
}

// Example: "Programs (*.exe)" with "*.EXE" gives the description "Programs", ProgramsOnly and the
// single pattern "*". Only ASCII letters are folded for comparison, and the patterns that are kept
// keep their own case.
TPlatformFilter ForThisPlatform(const TFilterEntry& entry) {
  TPlatformFilter out;
  out.Description = entry.Description;
  // A description that names its patterns in brackets loses them: here they
  // would not say what is shown.
  if (!out.Description.empty() && out.Description.back() == ')') {
    const std::size_t open = out.Description.rfind('(');
    // open > 0 keeps a description that is nothing but a bracket.
    if (open != std::string::npos && open > 0) {
      out.Description.erase(open);
      while (!out.Description.empty() && out.Description.back() == ' ') out.Description.pop_back();
    }
  }
  for (const std::string& pattern : entry.Patterns) {
    std::string folded = pattern;
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Patterns gathered before it are replaced, and those after it are never looked at.
    if (folded == "*.exe") {
      out.ProgramsOnly = true;
      out.Patterns = {"*"};
      return out;
    }
    out.Patterns.push_back(folded == "*.*" ? "*" : pattern);
  }
  return out;
}

const TClassInfo& TOpenDialog::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TOpenDialog>("TOpenDialog", &TComponent::StaticClassInfo())
          .String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::setDefaultExt)
          .Enum<TFileEditStyle>("FileEditStyle", FileEditStyleTypeInfo(),
                                &TOpenDialog::FileEditStyle, &TOpenDialog::setFileEditStyle, fsEdit)
          .String("FileName", &TOpenDialog::FileName, &TOpenDialog::setFileName, "TFileName")
          .String("Filter", &TOpenDialog::Filter, &TOpenDialog::setFilter)
          .Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::setFilterIndex,
                   DefaultFilterIndex)
          .String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::setInitialDir)
          .Set<TOpenOptions>("Options", "TOpenOptions", OpenOptionTypeInfo(), &TOpenDialog::Options,
                             &TOpenDialog::setOptions, TOpenOptions{ofHideReadOnly, ofEnableSizing})
          .String("Title", &TOpenDialog::Title, &TOpenDialog::setTitle)
          .Build();
  return info;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

// FilterIndex counts from 1 over the parsed entries. With two entries an index of 2 gives 1, while
// 0 or 3 gives the first entry. Entries that ParseFilter drops shift this count.
int TOpenDialog::StartFilter() const {
  const int count = static_cast<int>(ParseFilter(FFilter).size());
  return FFilterIndex >= 1 && FFilterIndex <= count ? FFilterIndex - 1 : 0;
}

namespace {
// Example: "*.txt" and ".txt" both give "txt"; the case is left as it is.
std::string BareExtension(std::string ext) {
  while (!ext.empty() && (ext.front() == '*' || ext.front() == '.')) ext.erase(0, 1);
  return ext;
}
}  // namespace

// Compared with ASCII case folding, so "*.EXE" and ".exe" both count.
bool TOpenDialog::PicksPrograms() const {
  std::string ext = BareExtension(FDefaultExt);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == "exe";
}

// Example: with DefaultExt "*.txt", "/tmp/notes" becomes "/tmp/notes.txt" unless a file of that
// name exists. Paths ending in '/' are left alone, and so is any base name holding a dot, even a
// leading one as in ".profile".
std::string TOpenDialog::WithDefaultExt(const std::string& path) const {
  const std::string ext = BareExtension(FDefaultExt);
  if (ext.empty() || path.empty() || path.back() == '/') return path;
  const std::size_t slash = path.rfind('/');
  const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.find('.') != std::string::npos) return path;
  // Programs here seldom have an extension: a name that exists as typed is
  // the file meant.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return path;
  return path + "." + ext;
}

// An empty result means the path is accepted. With neither ofPathMustExist nor ofFileMustExist
// set, only an empty path is refused.
std::string TOpenDialog::Refusal(const std::string& path) const {
  if (path.empty()) return "No file chosen";
  const std::size_t slash = path.rfind('/');
  // The folder keeps its trailing slash; a bare name is checked against the current directory.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat st {};
  if ((FOptions.Contains(ofPathMustExist) || FOptions.Contains(ofFileMustExist)) &&
      (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    return "Path not found";
  // A directory is refused here as "File not found".
  if (FOptions.Contains(ofFileMustExist) && (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)))
    return "File not found";
  return {};
}

// Tried in order: the name as typed (joined to `folder` unless absolute or `folder` is empty),
// then FindProgram's result for bare names when picking programs, then the default extension. The
// first of these that exists is the choice.
TOpenDialog::TChoice TOpenDialog::Choose(const std::string& typed,
                                         const std::string& folder) const {
  if (typed.empty()) return {typed, Refusal(typed)};
  const bool bare = typed.find('/') == std::string::npos;
  // front() is reached only with a non-empty `typed`, since the empty case has already returned.
  const std::string there = typed.front() == '/' || folder.empty()
                                ? typed
                                : folder + (folder.back() == '/' ? "" : "/") + typed;
  struct stat st {};
  if (stat(there.c_str(), &st) == 0) return {there, Refusal(there)};
  if (PicksPrograms() && bare) {
    const std::string program = FindProgram(typed);
    if (!program.empty()) return {program, Refusal(program)};
  }
  TChoice choice{WithDefaultExt(there), {}};
  choice.Refusal = Refusal(choice.FileName);
  // The PATH note is added only when a program lookup was tried and the name still failed.
  if (!choice.Refusal.empty() && PicksPrograms() && bare)
    choice.Refusal += ", and no program named " + typed + " is on PATH";
  return choice;
}

bool TOpenDialog::Execute() {
  return CurrentBackend().ExecuteOpenDialog(*this);
}

}  // namespace vcl
