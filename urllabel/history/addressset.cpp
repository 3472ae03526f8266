/*
 * Keeps case-folded addresses in a hash set without deletion. Each text is copied once into 4 MiB
 * blocks, and a 64-bit table slot holds its position plus one in the low half and, in the high
 * half, 30 hash bits, a visible flag and a mark flag. Probing is linear, and Insert grows the
 * table before it would pass half full, so every probe meets an empty slot and ends. Clear drops
 * both blocks and table.
 */
#include "urllabel/history/addressset.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace urllabel::detail {

namespace {
std::uint32_t HashOf(std::string_view text) {
  const std::size_t h = std::hash<std::string_view>{}(text);
  // With a 64-bit size_t this mixes the high half into the low one, so the 30 hash bits kept
  // depend on the whole hash.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}
}  // namespace

// An entry: its length in four bytes, then its text; entries never cross a
// block, so a position is block * BlockBytes + offset.
std::string_view TAddressSet::TextAt(std::uint32_t position) const {
  const char* at = FBlocks[position / BlockBytes].get() + position % BlockBytes;
  std::uint32_t length = 0;
  std::memcpy(&length, at, sizeof length);
  return {at + sizeof length, length};
}

std::uint32_t TAddressSet::Store(std::string_view folded) {
  const std::size_t need = sizeof(std::uint32_t) + folded.size();
  // An entry is at most 4 bytes plus 1 MiB, so it always fits a fresh 4 MiB block; the check
  // allows at most 1023 blocks, keeping position plus one within 32 bits.
  if (FBlocks.empty() || FUsed + need > BlockBytes) {
    // Positions must fit the table's 32 bits.
    if ((FBlocks.size() + 1) * BlockBytes > std::size_t{0xFFFFFFFF})
      throw std::length_error("address set full");
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(BlockBytes));
    FUsed = 0;
  }
  char* at = FBlocks.back().get() + FUsed;
  const auto length = static_cast<std::uint32_t>(folded.size());
  std::memcpy(at, &length, sizeof length);
  std::memcpy(at + sizeof length, folded.data(), folded.size());
  // For example, 100 bytes into the second block gives position 4194404.
  const auto position = static_cast<std::uint32_t>((FBlocks.size() - 1) * BlockBytes + FUsed);
  FUsed += need;
  return position;
}

std::size_t TAddressSet::Probe(std::string_view folded, std::uint32_t hash) const {
  const std::size_t mask = FTable.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot slot = FTable[i];
    if (slot == 0) return i;
    // Hashes are compared first so that most mismatches never touch the text; the slot stores
    // position plus one.
    if (((slot >> 32) & HashBits) == hash && TextAt(static_cast<std::uint32_t>(slot) - 1) == folded)
      return i;
  }
}

TAddressSet::TFind TAddressSet::Find(std::string_view folded) const {
  if (FTable.empty()) return fsAbsent;
  const TSlot slot = FTable[Probe(folded, HashOf(folded) & HashBits)];
  if (slot == 0) return fsAbsent;
  return (slot >> 32) & VisibleBit ? fsVisible : fsHidden;
}

TAddressSet::TFind TAddressSet::Insert(std::string_view folded, bool visible) {
  if (folded.size() > MaxText) throw std::length_error("address too long");
  // The first insert grows the empty table to 64 slots; later ones double it before the count
  // would pass half.
  if ((FCount + 1) * 2 > FTable.size()) Grow();
  const std::uint32_t hash = HashOf(folded) & HashBits;
  TSlot& slot = FTable[Probe(folded, hash)];
  // A present entry is never turned back to hidden; the caller learns what it was before.
  if (slot != 0) {
    const bool was = (slot >> 32) & VisibleBit;
    if (visible && !was) {
      slot |= TSlot{VisibleBit} << 32;
      ++FVisible;
    }
    return was ? fsVisible : fsHidden;
  }
  const std::uint32_t position = Store(folded);
  slot = (TSlot{hash | (visible ? VisibleBit : 0)} << 32) | (TSlot{position} + 1);
  ++FCount;
  if (visible) ++FVisible;
  return fsAbsent;
}

bool TAddressSet::MarkOnce(std::string_view folded) {
  if (FTable.empty()) return false;
  TSlot& slot = FTable[Probe(folded, HashOf(folded) & HashBits)];
  // An absent entry also gives false.
  if (slot == 0 || (slot >> 32) & MarkBit) return false;
  slot |= TSlot{MarkBit} << 32;
  return true;
}

void TAddressSet::ClearMarks() {
  for (TSlot& slot : FTable) slot &= ~(TSlot{MarkBit} << 32);
}

void TAddressSet::Grow() {
  // The slots are copied whole, flags included, and placed by their stored hash bits, so no text
  // is read or hashed again.
  std::vector<TSlot> old(std::max<std::size_t>(64, FTable.size() * 2), 0);
  old.swap(FTable);
  const std::size_t mask = FTable.size() - 1;
  for (TSlot slot : old) {
    if (slot == 0) continue;
    std::size_t i = (slot >> 32) & HashBits & mask;
    while (FTable[i] != 0) i = (i + 1) & mask;
    FTable[i] = slot;
  }
}

void TAddressSet::Clear() {
  FBlocks.clear();
  FUsed = 0;
  FTable.clear();
  FCount = 0;
  FVisible = 0;
}

std::size_t TAddressSet::Bytes() const {
  return FBlocks.size() * BlockBytes + FTable.capacity() * sizeof(TSlot);
}

}  // namespace urllabel::detail
