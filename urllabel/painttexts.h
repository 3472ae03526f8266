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
  // The control's texts stamp and the prefixes' generation that Url and the
  // kept texts were made for: while both stay, a paint compares no text.
  std::uint32_t Stamp = 0;
  std::uint64_t PrefixGeneration = 0;
  bool HasUrl = false;
  // The hint this paint set, and the control's hint serial after it: while
  // nobody else set one and its choice stands, it is not set again.
  bool HintSet = false;
  bool HintIsUser = false;
  std::uint32_t HintSerial = 0;

  // The prefix followed by the caption.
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
