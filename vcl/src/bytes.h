#pragma once
// Small helpers shared by the framework's own sources (not installed).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textform/ascii.h"

namespace vcl::detail {

// Little-endian reads; the caller has checked the bounds.
inline std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t I32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(U32(p));
}

inline bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A table of named constants, as form files spell them ("clRed", "crDrag").
template <class T>
struct TIdentEntry {
  T Value;
  const char* Name;
};

template <class T, std::size_t N>
std::optional<T> IdentToValue(const TIdentEntry<T> (&table)[N], std::string_view ident) {
  for (const TIdentEntry<T>& e : table)
    if (SameAsciiText(ident, e.Name)) return e.Value;
  return std::nullopt;
}

template <class T, std::size_t N>
std::optional<std::string> ValueToIdent(const TIdentEntry<T> (&table)[N], T value) {
  for (const TIdentEntry<T>& e : table)
    if (e.Value == value) return std::string(e.Name);
  return std::nullopt;
}

}  // namespace vcl::detail
