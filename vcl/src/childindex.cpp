#include "childindex.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace vcl {

TChildIndex::TChildIndex(const std::vector<TControl*>& children)
    : FCount(static_cast<int>(children.size())) {
  if (children.empty()) return;
  TRect all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const TControl* c : children) {
    const TRect r = c->BoundsRect();
    all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
           std::max(all.Bottom, r.Bottom)};
  }
  FLeft = all.Left;
  FTop = all.Top;
  const long long width = static_cast<long long>(all.Right) - all.Left + 1;
  const long long height = static_cast<long long>(all.Bottom) - all.Top + 1;
  // Larger cells where the children spread far, so the grid stays small.
  while ((width / FCellSize + 1) * (height / FCellSize + 1) > kMaxCells) FCellSize *= 2;
  FColumns = static_cast<int>(width / FCellSize + 1);
  FRows = static_cast<int>(height / FCellSize + 1);
  FCells.resize(static_cast<std::size_t>(FColumns) * static_cast<std::size_t>(FRows));
  for (int i = 0; i < static_cast<int>(children.size()); ++i) {
    const TRect r = children[static_cast<std::size_t>(i)]->BoundsRect();
    if (r.Empty()) continue;  // meets nothing
    TCellRange cells;
    if (!CellsOf(r, cells)) {
      FEverywhere.push_back(i);
      continue;
    }
    for (int row = cells.R0; row <= cells.R1; ++row)
      for (int col = cells.C0; col <= cells.C1; ++col)
        FCells[static_cast<std::size_t>(row) * FColumns + col].push_back(i);
  }
}

bool TChildIndex::CellsOf(const TRect& r, TCellRange& range) const {
  range = {Cell(r.Left, FLeft), Cell(r.Right - 1LL, FLeft), Cell(r.Top, FTop),
           Cell(r.Bottom - 1LL, FTop)};
  return (range.C1 - range.C0 + 1LL) * (range.R1 - range.R0 + 1LL) <= kMaxCellsPerChild;
}

bool TChildIndex::Move(int position, const TRect& from, const TRect& to) {
  if (position < 0 || position >= FCount) return false;
  TCellRange next{};
  const bool small = to.Empty() || CellsOf(to, next);
  // Cells left of or above the indexed area do not exist; queries there
  // would miss the child.
  if (!to.Empty() &&
      (to.Left < FLeft || to.Top < FTop || (small && (next.C1 >= FColumns || next.R1 >= FRows))))
    return false;
  // Out of the cells it was in (or the list of those checked everywhere)...
  TCellRange prev;
  if (!from.Empty()) {
    if (CellsOf(from, prev)) {
      for (int row = prev.R0; row <= prev.R1; ++row)
        for (int col = prev.C0; col <= prev.C1; ++col) {
          auto& cell = FCells[static_cast<std::size_t>(row) * FColumns + col];
          cell.erase(std::remove(cell.begin(), cell.end(), position), cell.end());
        }
    } else {
      FEverywhere.erase(std::remove(FEverywhere.begin(), FEverywhere.end(), position),
                        FEverywhere.end());
    }
  }
  // ...and into those it is in now.
  if (to.Empty()) return true;
  if (!small) {
    FEverywhere.push_back(position);
    return true;
  }
  for (int row = next.R0; row <= next.R1; ++row)
    for (int col = next.C0; col <= next.C1; ++col)
      FCells[static_cast<std::size_t>(row) * FColumns + col].push_back(position);
  return true;
}

int TChildIndex::Cell(long long at, int origin) const {
  const long long cell = (at - origin) / FCellSize;
  return static_cast<int>(std::clamp<long long>(cell, -1, INT_MAX));
}

const std::vector<int>& TChildIndex::Candidates(const TRect& area) const {
  std::vector<int>& out = FFound;
  out.clear();
  if (area.Empty()) return out;
  out.insert(out.end(), FEverywhere.begin(), FEverywhere.end());
  if (!FCells.empty() && area.Right > FLeft && area.Bottom > FTop) {
    const int c0 = std::max(0, Cell(area.Left, FLeft));
    const int c1 = std::min(FColumns - 1, Cell(area.Right - 1LL, FLeft));
    const int r0 = std::max(0, Cell(area.Top, FTop));
    const int r1 = std::min(FRows - 1, Cell(area.Bottom - 1LL, FTop));
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col) {
        const auto& cell = FCells[static_cast<std::size_t>(row) * FColumns + col];
        out.insert(out.end(), cell.begin(), cell.end());
      }
  }
  // A few (a repaint of one control) are sorted; many (a whole window) are
  // marked in a bitset of all children and read out in order, which costs
  // no more than the children are many.
  if (out.size() <= kSortBelow) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  FMarks.assign((static_cast<std::size_t>(FCount) + 63) / 64, 0);
  for (const int i : out) FMarks[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
  out.clear();
  for (std::size_t w = 0; w < FMarks.size(); ++w)
    for (std::uint64_t bits = FMarks[w]; bits != 0; bits &= bits - 1)
      out.push_back(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
  return out;
}

}  // namespace vcl
