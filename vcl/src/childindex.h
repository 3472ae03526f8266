#pragma once
// Where a window's children lie, for windows with many of them: a paint or a
// hit test then visits the few children that meet a rectangle instead of all.

#include <cstdint>
#include <vector>

#include "vcl/controls.h"

namespace vcl {

class TChildIndex {
 public:
  // Indexes `children` (in z-order) by their current bounds.
  explicit TChildIndex(const std::vector<TControl*>& children);
  // Positions (into the list given) of the children whose bounds may meet
  // `area`, ascending, so in z-order; callers check the bounds themselves.
  // The list is the index's own, good until its next query.
  const std::vector<int>& Candidates(const TRect& area) const;
  // The child at `position` moved from `from` to `to`. False when the index
  // cannot follow (the child left the indexed area): make a new one.
  bool Move(int position, const TRect& from, const TRect& to);

 private:
  // The cell that holds co-ordinate `at`, counted from `origin`.
  int Cell(long long at, int origin) const;
  // The cells a rectangle covers; false when it is empty or would fill
  // more than kMaxCellsPerChild (it is then checked on every query).
  struct TCellRange {
    int C0, C1, R0, R1;
  };
  bool CellsOf(const TRect& r, TCellRange& range) const;
  static constexpr int kMaxCells = 1 << 16;
  // A child that would fill more cells than this is checked on every query.
  static constexpr int kMaxCellsPerChild = 16;
  // Up to this many candidates are sorted rather than marked.
  static constexpr std::size_t kSortBelow = 64;
  int FCellSize = 64;
  int FLeft = 0;
  int FTop = 0;
  int FColumns = 0;
  int FRows = 0;
  int FCount = 0;
  std::vector<std::vector<int>> FCells;
  std::vector<int> FEverywhere;
  // One bit per child, set for the candidates of a query: read out in order,
  // they come sorted and once each without sorting them.
  mutable std::vector<std::uint64_t> FMarks;
  // The answer of the last query: a repaint asks again and again, and
  // allocates nothing once it has grown.
  mutable std::vector<int> FFound;
};

}  // namespace vcl
