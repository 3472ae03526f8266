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
    const int c0 = Cell(r.Left, FLeft);
    const int c1 = Cell(r.Right - 1LL, FLeft);
    const int r0 = Cell(r.Top, FTop);
    const int r1 = Cell(r.Bottom - 1LL, FTop);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerChild) {
      FEverywhere.push_back(i);
      continue;
    }
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col)
        FCells[static_cast<std::size_t>(row) * FColumns + col].push_back(i);
  }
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
