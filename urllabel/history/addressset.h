#pragma once
// The addresses a history holds, letter case folded, kept compact enough for
// millions: the folded texts one after another in large blocks, and an
// open-addressing table of their positions and hashes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace urllabel::detail {

class TAddressSet {
 public:
  // Whether the process counts the address as visited, or only knows that
  // the file holds it (another process stored it, in private mode).
  enum TFind : std::uint8_t { fsAbsent, fsHidden, fsVisible };

  TAddressSet() = default;
  TAddressSet(const TAddressSet&) = delete;
  TAddressSet& operator=(const TAddressSet&) = delete;

  TFind Find(std::string_view folded) const;
  // Adds `folded` unless present; returns what was there before. A visible
  // insert makes a hidden entry visible.
  TFind Insert(std::string_view folded, bool visible);
  // True the first time it is asked for an entry since the last ClearMarks;
  // for walks that must take each address once. The entry must be present.
  bool MarkOnce(std::string_view folded);
  void ClearMarks();
  void Clear();

  std::size_t Count() const { return FCount; }
  std::size_t VisibleCount() const { return FVisible; }
  // Bytes held: blocks and table.
  std::size_t Bytes() const;

  // The longest text an entry may have.
  static constexpr std::size_t MaxText = std::size_t{1} << 20;

 private:
  static constexpr std::size_t BlockBytes = std::size_t{4} << 20;
  static constexpr std::uint32_t VisibleBit = 1u << 31;
  static constexpr std::uint32_t MarkBit = 1u << 30;
  static constexpr std::uint32_t HashBits = MarkBit - 1;

  // Low half: position + 1 (0 is an empty slot); high half: hash and flags.
  using TSlot = std::uint64_t;

  std::size_t Probe(std::string_view folded, std::uint32_t hash) const;
  std::string_view TextAt(std::uint32_t position) const;
  std::uint32_t Store(std::string_view folded);
  void Grow();

  std::vector<std::unique_ptr<char[]>> FBlocks;
  std::size_t FUsed = 0;  // bytes used in the last block
  std::vector<TSlot> FTable;
  std::size_t FCount = 0;
  std::size_t FVisible = 0;
};

}  // namespace urllabel::detail
