#pragma once
// Link kinds and the tables that turn a kind into text.

#include <array>
#include <cstdint>
#include <string>

#include "vcl/typinfo.h"

namespace urllabel {

enum TLinkType : std::uint8_t {
  ltEmail,
  ltFile,
  ltGopher,
  ltHttp,
  ltNews,
  ltWais,
  ltTelnet,
  ltFtp,
  ltCustom,
};
inline constexpr std::size_t LinkTypeCount = 9;
const vcl::TEnumTypeInfo& LinkTypeTypeInfo();

// The longest custom prefix kept; longer ones are cut to this many characters.
inline constexpr std::size_t MaxCustomPrefixLength = 20;

namespace detail {
// The scheme prefix of each kind, for changing them. The ltCustom entry is the
// one custom prefix of the process, shared by every link control. Read it
// through LinkPrefix() and the control's CustomPrefix property.
std::array<std::string, LinkTypeCount>& LinkPrefixes();
// Counts the calls of LinkPrefixes(): while it stays the same, no prefix has
// changed, and what a control worked out from one still holds.
std::uint64_t PrefixGeneration();
// Readable service names for the dialogs.
const std::array<std::string, LinkTypeCount>& LinkServiceNames();
// Gives both tables their initial contents (module initialisation).
void FillTables();
// Releases both tables' strings (module finalisation): service names first.
void ReleaseTables();
}  // namespace detail

// The prefix of a kind (for ltCustom the current custom prefix).
const std::string& LinkPrefix(TLinkType kind);
const std::string& LinkServiceName(TLinkType kind);
// The URL of a link: its kind's prefix followed directly by its address.
std::string ComposeUrl(TLinkType kind, const std::string& address);

}  // namespace urllabel
