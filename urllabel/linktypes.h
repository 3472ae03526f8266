#pragma once
// Link kinds and the tables that turn a kind into text.

#include <array>
#include <cstdint>
#include <string>

#include "urllabel/export.h"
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
URLLABEL_EXPORT const vcl::TEnumTypeInfo& LinkTypeTypeInfo();

// The longest custom prefix kept; longer ones are cut to this many characters.
inline constexpr std::size_t MaxCustomPrefixLength = 20;

// The prefix of a kind (for ltCustom the current custom prefix).
URLLABEL_EXPORT const std::string& LinkPrefix(TLinkType kind);
URLLABEL_EXPORT const std::string& LinkServiceName(TLinkType kind);
// The URL of a link: its kind's prefix followed directly by its address.
URLLABEL_EXPORT std::string ComposeUrl(TLinkType kind, const std::string& address);

}  // namespace urllabel
