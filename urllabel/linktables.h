#pragma once
// The module's own access to the link tables (not installed).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "urllabel/linktypes.h"

namespace urllabel::detail {

// Stores the one custom prefix of the process, cut to MaxCustomPrefixLength
// characters. True when that changed it; PrefixGeneration then moves on.
bool SetCustomPrefix(std::string_view value);
// Moves on whenever a prefix changes: while it stays, what a control worked
// out from the prefixes still holds.
std::uint64_t PrefixGeneration();
// Gives both tables their initial contents (module initialisation).
void FillTables();
// Releases both tables' strings (module finalisation): service names first.
void ReleaseTables();

}  // namespace urllabel::detail
