// Colour identifiers as form files write them, and the system palette.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.h"
#include "vcl/backend.h"
#include "vcl/graphics.h"

namespace vcl {

namespace {

using TColorIdent = detail::TIdentEntry<TColor>;

// clSystemColor is the base of the system colours, not a colour of its own
// (it equals clScrollBar), so it has no identifier.
constexpr TColorIdent kColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};

// A light desktop theme, as $00BBGGRR, indexed by system colour number.
constexpr std::array<TColor, 25> kSystemPalette{{
    0xC8C8C8,  // 0 scroll bar
    0xA56E3A,  // 1 desktop background
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xE1FFFF,  // 24 tooltip background
}};

}  // namespace

std::optional<TColor> IdentToColor(std::string_view ident) {
  return detail::IdentToValue(kColorIdents, ident);
}

std::optional<std::string> ColorToIdent(TColor color) {
  return detail::ValueToIdent(kColorIdents, color);
}

std::optional<TColor> TBackend::SystemColor(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSystemPalette.size()) return std::nullopt;
  return kSystemPalette[static_cast<std::size_t>(index)];
}

TColor ColorToRGB(TColor color) {
  if (color >= 0) return color;
  if ((static_cast<std::uint32_t>(color) & 0x7FFFFF00u) != 0) return clBlack;
  // The desktop's theme decides what a system colour looks like.
  const auto index = static_cast<int>(static_cast<std::uint32_t>(color) & 0xFFu);
  return CurrentBackend().SystemColor(index).value_or(clBlack);
}

}  // namespace vcl
