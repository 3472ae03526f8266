#pragma once
// The shell's open request: open a URL with the desktop's opener, or start a
// program with one argument. Results follow the platform convention: above
// 32 on success, an error code of 32 or less on failure.

#include <cstdint>
#include <functional>
#include <string>

#include "vcl/export.h"

namespace vcl {

inline constexpr int SW_SHOWNORMAL = 1;

inline constexpr int SE_ERR_OOR = 0;  // out of resources
inline constexpr int SE_ERR_FNF = 2;  // file not found
inline constexpr int SE_ERR_PNF = 3;  // path not found
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_BAD_FORMAT = 11;
inline constexpr int SE_ERR_NOASSOC = 31;
// What a successful request returns.
inline constexpr int SE_OK = 42;

// With `parameters` null, `file` is a URL opened with the handler that the
// desktop's association data (mimeapps.list and desktop entries, through
// GIO) names for its scheme, or for a local file its content type; inside a
// sandbox the desktop portal decides. Otherwise `file` is the program to
// start and `*parameters` its only argument, unsplit and unquoted (an empty
// string: no argument). No shell is involved. `directory` "." (or empty) is
// the current one; a program starts there.
// The verb must be "open" (or empty).
//
// The call returns as soon as the handler or program has been started:
// success then, a failure code at once when there is no handler
// (SE_ERR_NOASSOC) or it cannot be started. It never waits for the started
// process, which is not left as a child of ours: nothing to reap, the same
// answer whatever the host does with SIGCHLD. Programs are looked up only in
// the absolute folders of PATH, never in the current folder.
//
// Refused without starting anything: a URL or argument with a control
// character, or one that begins with '-' (it would reach the program as an
// option) -> SE_ERR_BAD_FORMAT; a program name that begins with '-' ->
// SE_ERR_FNF.
VCL_EXPORT int ShellExecute(std::intptr_t ownerWindow, const std::string& verb,
                            const std::string& file, const std::string* parameters,
                            const std::string& directory, int showCmd);

// Why the last request made on this thread failed, for a person to read: the
// desktop's own words (GIO's message when a URL has no handler or its handler
// could not be started, the system's error for a program that could not
// start), or why the request was refused. Empty after a request that
// succeeded. A hook may give its own reason with SetLastShellError; a failure
// that comes without one reads as ShellErrorText of its code.
VCL_EXPORT const std::string& LastShellError();
VCL_EXPORT void SetLastShellError(std::string reason);
// What a failure code means, in general terms ("The file was not found").
VCL_EXPORT std::string ShellErrorText(int code);

// Where `program` would be started from, as a request to start it finds it:
// a name with a '/' as it is, a bare name in the absolute folders of PATH
// (never the current folder). Empty when no file of that name is there.
VCL_EXPORT std::string FindProgram(const std::string& program);
// Empty when `path` names a file that may be started as a program; otherwise
// why not ("it is a folder", "it is not executable (Permission denied)", the
// system's error).
VCL_EXPORT std::string ProgramRefusal(const std::string& path);

// The request as the framework makes it: replace it to observe requests
// without starting anything. An empty hook restores the real one.
using TShellExecuteHook =
    std::function<int(std::intptr_t ownerWindow, const std::string& verb, const std::string& file,
                      const std::string* parameters, const std::string& directory, int showCmd)>;
VCL_EXPORT TShellExecuteHook SetShellExecuteHook(TShellExecuteHook hook);

// The real request, whatever hook is installed.
VCL_EXPORT int SpawnShellExecute(std::intptr_t ownerWindow, const std::string& verb,
                                 const std::string& file, const std::string* parameters,
                                 const std::string& directory, int showCmd);

class VCL_EXPORT TScopedShellExecute {
 public:
  explicit TScopedShellExecute(TShellExecuteHook hook)
      : FPrevious(SetShellExecuteHook(std::move(hook))) {}
  ~TScopedShellExecute() { SetShellExecuteHook(std::move(FPrevious)); }
  TScopedShellExecute(const TScopedShellExecute&) = delete;
  TScopedShellExecute& operator=(const TScopedShellExecute&) = delete;

 private:
  TShellExecuteHook FPrevious;
};

}  // namespace vcl
