#include "urllabel/linktypes.h"

namespace urllabel {

const vcl::TEnumTypeInfo& LinkTypeTypeInfo() {
  static const vcl::TEnumTypeInfo info{
      "TLinkType",
      {"ltEmail", "ltFile", "ltGopher", "ltHttp", "ltNews", "ltWais", "ltTelnet", "ltFtp", "ltCustom"}};
  return info;
}

namespace detail {

std::array<std::string, LinkTypeCount>& LinkPrefixes() {
  // The custom entry starts one character longer than a custom prefix can
  // ever be, so "never set" is told apart from any value the setter stores.
  static std::array<std::string, LinkTypeCount> table{
      "mailto:", "file://", "gopher://", "http://", "news:", "wais:", "telnet:", "ftp://",
      std::string(MaxCustomPrefixLength + 1, ' ')};
  return table;
}

const std::array<std::string, LinkTypeCount>& LinkServiceNames() {
  static std::array<std::string, LinkTypeCount> table{
      "Email Service",
      "Local File Service",
      "Gopher Service",
      "Hypertext Transport Protocol (HTTP)",
      "Newsgroups (News)",
      "WAIS Service",
      "Telnet Service",
      "File Transfer Protocol (FTP)",
      "Customer Service"};
  return table;
}

void ReleaseTables() {
  for (auto& s : const_cast<std::array<std::string, LinkTypeCount>&>(LinkServiceNames()))
    std::string().swap(s);
  for (auto& s : LinkPrefixes()) std::string().swap(s);
}

}  // namespace detail

const std::string& LinkPrefix(TLinkType kind) { return detail::LinkPrefixes().at(kind); }

const std::string& LinkServiceName(TLinkType kind) { return detail::LinkServiceNames().at(kind); }

std::string ComposeUrl(TLinkType kind, const std::string& address) {
  return LinkPrefix(kind) + address;
}

}  // namespace urllabel
