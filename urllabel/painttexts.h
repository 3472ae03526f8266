#pragma once
// What painting a text link works out once and keeps with the control: the
// URL that the hint shows, the widths the layout needs, and the drawn texts
// laid out and prepared by the backend. A paint that changes nothing measures
// nothing and builds no string.

#include <cstddef>
#include <cstdint>
#include <string>

#include "vcl/graphics.h"

namespace urllabel {

struct TPaintTexts {
  // The prefix followed by the caption. Compared with both on each paint, so
  // a change of either, also of the custom prefix that all controls share
  // and that any of them may change, is seen here.
  std::string Url;
  std::size_t PrefixLength = 0;

  // Measured in the link font under one backend, for this URL and alias.
  bool Measured = false;
  std::string Alias;
  std::string FontName;
  int FontHeight = 0;
  std::uint8_t FontStyle = 0;
  std::uint64_t Backend = 0;
  int LineHeight = 0;
  int NeededWidth = 0;
  int PrefixWidth = 0;

  // The prefix (or the alias, which is drawn instead of it) and the caption.
  vcl::TKeptText First;
  vcl::TKeptText Second;

  bool UrlIs(const std::string& prefix, const std::string& caption) const {
    return Url.size() == prefix.size() + caption.size() && PrefixLength == prefix.size() &&
           Url.compare(0, PrefixLength, prefix) == 0 &&
           Url.compare(PrefixLength, std::string::npos, caption) == 0;
  }
  const std::string& UpdateUrl(const std::string& prefix, const std::string& caption) {
    if (!UrlIs(prefix, caption)) {
      Url.assign(prefix).append(caption);
      PrefixLength = prefix.size();
      Measured = false;
    }
    return Url;
  }
};

}  // namespace urllabel
