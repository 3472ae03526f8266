#include "urllabel/linktypes.h"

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

std::array<std::string, LinkTypeCount>& LinkPrefixes() {
  ++gPrefixGeneration;
  return gLinkPrefixes;
}

std::uint64_t PrefixGeneration() {
  return gPrefixGeneration;
}

const std::array<std::string, LinkTypeCount>& LinkServiceNames() {
  return gLinkServiceNames;
}

void FillTables() {
  LinkPrefixes() = InitialPrefixes();
  gLinkServiceNames = InitialServiceNames();
}

void ReleaseTables() {
  for (auto& s : gLinkServiceNames) std::string().swap(s);
  for (auto& s : LinkPrefixes()) std::string().swap(s);
}

}  // namespace detail

const std::string& LinkPrefix(TLinkType kind) {
  return detail::gLinkPrefixes.at(kind);
}

const std::string& LinkServiceName(TLinkType kind) {
  return detail::LinkServiceNames().at(kind);
}

std::string ComposeUrl(TLinkType kind, const std::string& address) {
  return LinkPrefix(kind) + address;
}

}  // namespace urllabel
