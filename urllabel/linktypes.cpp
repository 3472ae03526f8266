#include "urllabel/linktypes.h"

#include <utility>

#include "urllabel/linktables.h"
#include "vcl/sysutils.h"

namespace urllabel {

const vcl::TEnumTypeInfo& LinkTypeTypeInfo() {
  static const vcl::TEnumTypeInfo info{"TLinkType",
                                       {"ltEmail", "ltFile", "ltGopher", "ltHttp", "ltNews",
                                        "ltWais", "ltTelnet", "ltFtp", "ltCustom"}};
  return info;
}

namespace detail {

namespace {
// The custom entry starts one character longer than a custom prefix can ever
// be, so "never set" is told apart from any value the setter stores.
std::array<std::string, LinkTypeCount> InitialPrefixes() {
  return {"mailto:", "file://", "gopher://",
          "http://", "news:",   "wais:",
          "telnet:", "ftp://",  std::string(MaxCustomPrefixLength + 1, ' ')};
}
std::array<std::string, LinkTypeCount> InitialServiceNames() {
  return {"Email Service",     "Local File Service",
          "Gopher Service",    "Hypertext Transport Protocol (HTTP)",
          "Newsgroups (News)", "WAIS Service",
          "Telnet Service",    "File Transfer Protocol (FTP)",
          "Customer Service"};
}

// Filled when the module is loaded, so that they outlive the module's
// finalisation, which releases them (function-local statics made on first use
// could be destroyed before it runs at process exit). A library that stays
// mapped after it is unloaded keeps these, released; the next initialisation
// fills them again.
std::array<std::string, LinkTypeCount> gLinkPrefixes = InitialPrefixes();
std::array<std::string, LinkTypeCount> gLinkServiceNames = InitialServiceNames();
std::uint64_t gPrefixGeneration = 0;

}  // namespace

bool SetCustomPrefix(std::string_view value) {
  std::string cut = vcl::Utf8Left(value, MaxCustomPrefixLength);
  if (gLinkPrefixes[ltCustom] == cut) return false;
  gLinkPrefixes[ltCustom] = std::move(cut);
  ++gPrefixGeneration;
  return true;
}

std::uint64_t PrefixGeneration() {
  return gPrefixGeneration;
}

void FillTables() {
  gLinkPrefixes = InitialPrefixes();
  gLinkServiceNames = InitialServiceNames();
  ++gPrefixGeneration;
}

void ReleaseTables() {
  for (auto& s : gLinkServiceNames) std::string().swap(s);
  for (auto& s : gLinkPrefixes) std::string().swap(s);
  ++gPrefixGeneration;
}

}  // namespace detail

const std::string& LinkPrefix(TLinkType kind) {
  return detail::gLinkPrefixes.at(kind);
}

const std::string& LinkServiceName(TLinkType kind) {
  return detail::gLinkServiceNames.at(kind);
}

std::string ComposeUrl(TLinkType kind, const std::string& address) {
  return LinkPrefix(kind) + address;
}

}  // namespace urllabel
