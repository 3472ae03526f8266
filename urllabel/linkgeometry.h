#pragma once
// Where a text link's parts lie in its client area. The paint lays the text
// out by it, the focus frame surrounds it, and the menu a keyboard user opens
// drops below it: all from one measure.

#include <string_view>

#include "vcl/backend.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"

namespace urllabel {

struct TLinkGeometry {
  // The text starts this far in; the address follows the prefix after a gap.
  static constexpr int TextLeft = 4;
  static constexpr int AddressGap = 2;

  // Of a line in the link font.
  int LineHeight = 0;
  int PrefixWidth = 0;
  // The shown text as drawn when nothing is cut: prefix, gap and address, or
  // the alias.
  int TextWidth = 0;
  // What AutoSize makes the client area.
  int NeededWidth = 0;
  int NeededHeight() const { return LineHeight + 4; }

  int AddressLeft() const { return TextLeft + PrefixWidth + AddressGap; }
  // One pixel round the text, within `client`.
  vcl::TRect FocusFrame(const vcl::TRect& client) const;
};

// Measures a link's text in `font` (the link font, underlined) through
// `measure`: the canvas's device while painting, the backend otherwise.
template <class TMeasure>
TLinkGeometry MeasureLinkText(TMeasure& measure, const vcl::TFont& font, std::string_view prefix,
                              std::string_view address, std::string_view alias) {
  auto width = [&](std::string_view text) { return measure.TextExtent(font, text).Width; };
  TLinkGeometry g;
  g.LineHeight = measure.TextExtent(font, {}).Height;
  if (alias.empty()) {
    g.PrefixWidth = width(prefix);
    g.TextWidth = g.PrefixWidth + TLinkGeometry::AddressGap + width(address);
    // Measured as one text, address first, as the link has always sized itself.
    std::string whole;
    whole.reserve(address.size() + prefix.size());
    whole.append(address).append(prefix);
    g.NeededWidth = width(whole) + 10;
  } else {
    g.TextWidth = width(alias);
    g.NeededWidth = g.TextWidth + 8;
  }
  return g;
}

}  // namespace urllabel
