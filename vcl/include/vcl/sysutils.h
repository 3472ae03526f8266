#pragma once
// The framework's general exception class and small text helpers.

#include <exception>
#include <string>
#include <string_view>

#include "vcl/export.h"

namespace vcl {

// The general exception class: every failure the framework or a module reports
// by raising carries a message text.
class VCL_EXPORT Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// A failed input or output operation: the message as usual, the system's
// error code (an errno value) for hosts that want the reason, and the reason
// in words where the code alone would lose it ("not a regular file (a FIFO)"
// is EINVAL, whose own text says "Invalid argument").
class VCL_EXPORT EInOutError : public Exception {
 public:
  EInOutError(std::string message, int errorCode, std::string reason = {})
      : Exception(std::move(message)), FErrorCode(errorCode), FReason(std::move(reason)) {}
  int ErrorCode() const noexcept { return FErrorCode; }
  const std::string& Reason() const noexcept { return FReason; }

 private:
  int FErrorCode;
  std::string FReason;
};

// Unicode-aware text helpers on UTF-8 strings (ICU underneath).
// Case folding follows Unicode's full folding, so "Ärger" and "äRGER" match.
// Text that is not well-formed UTF-8 is folded byte-wise: ASCII letters are
// lowered, every other byte is kept.
VCL_EXPORT std::string FoldCase(std::string_view text);
// FoldCase into `out`, reusing its storage; for loops that fold many strings.
VCL_EXPORT void FoldCaseInto(std::string_view text, std::string& out);
VCL_EXPORT bool SameTextFolded(std::string_view a, std::string_view b);
// Number of Unicode characters (code points) in a UTF-8 string; invalid bytes count one each.
VCL_EXPORT std::size_t Utf8Length(std::string_view text);
// The first `count` characters; never splits a multi-byte character.
VCL_EXPORT std::string Utf8Left(std::string_view text, std::size_t count);
// True when `text` is well-formed UTF-8.
VCL_EXPORT bool IsValidUtf8(std::string_view text);
// The character a caption marks with a single '&' (the keyboard letter), as
// UTF-8; empty when none ("&&" is a literal '&').
VCL_EXPORT std::string AcceleratorOf(std::string_view caption);
// The caption as shown: each marking '&' dropped, "&&" shown as '&'.
VCL_EXPORT std::string StripAccelerator(std::string_view caption);

// Replaces the file `fileName` with `contents` so that readers see either the
// old file or the whole new one: a temporary file in the same folder is
// written, flushed to disk and renamed over the old file.
//
// Only a regular file, or a name that does not exist yet, is replaced. A
// symbolic link is followed to the regular file it names, and that file is
// replaced; a link that cannot be resolved (dangling, a loop, or pointing at
// something without a name such as a pipe) is an error, as is a name for a
// folder, device, FIFO or socket: nothing on disk changes then. A link in a
// sticky folder that everyone may write to (such as /tmp) is followed only
// when it belongs to the saving user or to the folder's owner, as the
// kernel's rule for opens through such links has it; otherwise the save fails
// with EACCES.
//
// An existing file keeps its permission bits and, where the process may
// change them, its owner and group. Being a new file, the result no longer
// shares its contents with other hard links to the old one.
//
// On any failure the old file is left as it was, no temporary file stays
// behind, and an EInOutError names the file and the reason, with the errno
// value and the reason in words (Reason): EISDIR for a folder, EINVAL for
// another kind of file that is not regular ("not a regular file (a FIFO)"),
// EACCES for a stranger's link in a shared sticky folder, the system's own
// code otherwise.
VCL_EXPORT void WriteFileAtomically(const std::string& fileName, std::string_view contents);

}  // namespace vcl
