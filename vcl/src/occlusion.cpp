#include "occlusion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace vcl {

namespace {

// Opaque rectangles smaller than this hide too little to be worth the work.
constexpr std::int64_t kMinCoverArea = 128 * 128;
// The largest opaque rectangles kept to cut the ones below with.
constexpr std::size_t kMaxCovers = 32;
// Pieces of one rectangle followed at most; past this its bounding box stands.
constexpr std::size_t kMaxPieces = 16;

// Smaller opaque rectangles hide a rectangle only when one of them holds it
// whole (controls stacked on one another). They are found through a grid of
// cells of this side: a rectangle that holds another holds its top left corner.
constexpr int kCellShift = 7;
// Cells one small cover is entered in at most, and covers kept in one cell.
constexpr int kMaxCoverCells = 8;
constexpr std::size_t kMaxCellCovers = 4;

// Small opaque rectangles by the cells they touch; the first ones entered (the
// ones painted last) are kept.
class TSmallCovers {
 public:
  bool Hides(const TRect& r) const {
    const auto cell = FCells.find(Key(r.Left >> kCellShift, r.Top >> kCellShift));
    if (cell == FCells.end()) return false;
    for (std::size_t i = 0; i < cell->second.Count; ++i) {
      const TRect& c = cell->second.Covers[i];
      if (c.Left <= r.Left && c.Top <= r.Top && r.Right <= c.Right && r.Bottom <= c.Bottom)
        return true;
    }
    return false;
  }

  void Add(const TRect& r) {
    const int left = r.Left >> kCellShift, right = (r.Right - 1) >> kCellShift;
    const int top = r.Top >> kCellShift, bottom = (r.Bottom - 1) >> kCellShift;
    if (std::int64_t{right - left + 1} * (bottom - top + 1) > kMaxCoverCells) return;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        TCell& cell = FCells[Key(x, y)];
        if (cell.Count < kMaxCellCovers) cell.Covers[cell.Count++] = r;
      }
    }
  }

 private:
  struct TCell {
    std::array<TRect, kMaxCellCovers> Covers;
    std::size_t Count = 0;
  };
  static std::uint64_t Key(int x, int y) {
    return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
  }
  std::unordered_map<std::uint64_t, TCell> FCells;
};

std::int64_t Area(const TRect& r) {
  return r.Empty() ? 0 : std::int64_t{r.Width()} * r.Height();
}

// The parts of `r` outside `cut`: up to four rectangles.
void Subtract(const TRect& r, const TRect& cut, std::vector<TRect>& out) {
  const TRect common = r.Intersection(cut);
  if (common.Empty()) {
    out.push_back(r);
    return;
  }
  if (r.Top < common.Top) out.push_back({r.Left, r.Top, r.Right, common.Top});
  if (common.Bottom < r.Bottom) out.push_back({r.Left, common.Bottom, r.Right, r.Bottom});
  if (r.Left < common.Left) out.push_back({r.Left, common.Top, common.Left, common.Bottom});
  if (common.Right < r.Right) out.push_back({common.Right, common.Top, r.Right, common.Bottom});
}

TRect Bounds(const std::vector<TRect>& pieces) {
  if (pieces.empty()) return {};
  TRect b = pieces.front();
  for (const TRect& p : pieces) {
    b.Left = std::min(b.Left, p.Left);
    b.Top = std::min(b.Top, p.Top);
    b.Right = std::max(b.Right, p.Right);
    b.Bottom = std::max(b.Bottom, p.Bottom);
  }
  return b;
}

}  // namespace

std::vector<TRect> UncoveredBounds(const std::vector<TRect>& rects,
                                   const std::vector<bool>& opaque) {
  std::vector<TRect> result(rects);
  std::vector<TRect> covers;
  std::vector<TRect> pieces;
  std::vector<TRect> next;
  TSmallCovers small;
  for (std::size_t i = rects.size(); i-- > 0;) {
    const TRect& r = rects[i];
    if (!r.Empty() && small.Hides(r)) {
      result[i] = TRect{};
    } else if (!covers.empty() && !r.Empty()) {
      pieces.assign(1, r);
      for (const TRect& cover : covers) {
        next.clear();
        for (const TRect& p : pieces) Subtract(p, cover, next);
        pieces.swap(next);
        if (pieces.empty()) break;
        if (pieces.size() > kMaxPieces) pieces.assign(1, Bounds(pieces));
      }
      result[i] = pieces.empty() ? TRect{} : Bounds(pieces);
    }
    if (!opaque[i] || r.Empty()) continue;
    if (Area(r) < kMinCoverArea) {
      small.Add(r);
      continue;
    }
    covers.push_back(r);
    if (covers.size() > kMaxCovers) {
      // The smallest cover goes; larger ones hide more.
      const auto smallest =
          std::min_element(covers.begin(), covers.end(),
                           [](const TRect& a, const TRect& b) { return Area(a) < Area(b); });
      covers.erase(smallest);
    }
  }
  return result;
}

}  // namespace vcl
