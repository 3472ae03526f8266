#pragma once
// Letter case in ASCII, for the framework's own sources (not installed): the
// form files' words and the identifiers of its constants are ASCII, and their
// case is ignored.

#include <cstddef>
#include <string_view>

namespace vcl::detail {

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace vcl::detail
