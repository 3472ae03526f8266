#pragma once
// The lines of a history file: the first line that names the format, one
// address a line, and the escapes that keep control characters out of it.

#include <string>
#include <string_view>

namespace urllabel::detail {

// The first line of a history file, without its line end.
inline constexpr std::string_view HistoryHeader = "#urllabel-history 1";

// Appends the address in the file's spelling: a backslash as "\\"; C0
// controls, DEL, the C1 controls and bytes that are not UTF-8 as "\xHH" a byte.
void EscapeAddressInto(std::string_view address, std::string& out);

// Whether the line needs no decoding: printable ASCII without a backslash.
bool IsPlainLine(std::string_view line);

// Decodes one line of a history file (its line end removed) into `out`.
// nullptr on success, else why the line is not an address.
const char* DecodeLine(std::string_view line, std::string& out);

// A line of a list saved without the header (one address a line, as the
// lists are saved): taken as it stands. nullptr when it is text, else why not.
const char* CheckPlainTextLine(std::string_view line);

}  // namespace urllabel::detail
