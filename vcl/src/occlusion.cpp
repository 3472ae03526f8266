#include "occlusion.h"

#include <algorithm>
#include <cstdint>

namespace vcl {

namespace {

// Opaque rectangles smaller than this hide too little to be worth the work.
constexpr std::int64_t kMinCoverArea = 128 * 128;
// The largest opaque rectangles kept to cut the ones below with.
constexpr std::size_t kMaxCovers = 32;
// Pieces of one rectangle followed at most; past this its bounding box stands.
constexpr std::size_t kMaxPieces = 16;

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
  for (std::size_t i = rects.size(); i-- > 0;) {
    const TRect& r = rects[i];
    if (!covers.empty() && !r.Empty()) {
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
    if (!opaque[i] || Area(r) < kMinCoverArea) continue;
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
