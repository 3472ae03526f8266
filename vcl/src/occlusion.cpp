#include "occlusion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "vcl/limits.h"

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
  TRect b;
  for (const TRect& p : pieces) b = b.Union(p);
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

namespace {
// Squares kept for a window at most; a larger window gets larger squares.
constexpr std::int64_t kMaxSquares = 64 * 1024;
}  // namespace

TStackedLayers::TStackedLayers(const TRect& area, const std::vector<TRect>& bounds) : FArea(area) {
  if (area.Empty()) return;
  auto count = [&](int shift) {
    return ((std::int64_t{area.Width()} + (1 << shift) - 1) >> shift) *
           ((std::int64_t{area.Height()} + (1 << shift) - 1) >> shift);
  };
  while (count(FShift) > kMaxSquares) ++FShift;
  FColumns = static_cast<int>((std::int64_t{area.Width()} + (1 << FShift) - 1) >> FShift);
  FRows = static_cast<int>((std::int64_t{area.Height()} + (1 << FShift) - 1) >> FShift);
  FWords = (FColumns + 63) / 64;
  const std::size_t squares = static_cast<std::size_t>(FColumns) * static_cast<std::size_t>(FRows);
  const std::size_t words = static_cast<std::size_t>(FWords) * static_cast<std::size_t>(FRows);
  // Squares on the right and bottom edges may be cut short by the area.
  FLeft.resize(squares);
  for (int y = 0; y < FRows; ++y)
    for (int x = 0; x < FColumns; ++x) {
      const TRect square = Square(x, y).Intersection(FArea);
      FLeft[Index(x, y)] = std::int64_t{MaxStackedLayers} * square.Width() * square.Height();
    }
  FOpen.assign(words, ~std::uint64_t{0});
  FCrowd.assign(words, 0);
  // Covered by bounds: what ink could take at most.
  std::vector<std::int64_t> covered(squares, 0);
  for (const TRect& b : bounds) {
    TSpan span;
    if (!SpanOf(b, span)) continue;
    const TRect r = b.Intersection(FArea);
    for (int y = span.Y0; y <= span.Y1; ++y) {
      for (int x = span.X0; x <= span.X1; ++x) {
        const TRect part = Square(x, y).Intersection(r);
        std::int64_t& c = covered[Index(x, y)];
        c += std::int64_t{part.Width()} * part.Height();
        if (c > FLeft[Index(x, y)])
          FCrowd[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWords) +
                 static_cast<std::size_t>(x >> 6)] |= std::uint64_t{1} << (x & 63);
      }
    }
  }
}

bool TStackedLayers::SpanOf(const TRect& rect, TSpan& span) const {
  const TRect r = rect.Intersection(FArea);
  if (r.Empty()) return false;
  span = {(r.Left - FArea.Left) >> FShift, (r.Right - 1 - FArea.Left) >> FShift,
          (r.Top - FArea.Top) >> FShift, (r.Bottom - 1 - FArea.Top) >> FShift};
  return true;
}

int TStackedLayers::Next(const std::vector<std::uint64_t>& bits, int row, int from, int to,
                         bool set) const {
  const std::uint64_t* line =
      &bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(FWords)];
  for (int x = from; x <= to;) {
    const std::uint64_t word = (set ? line[x >> 6] : ~line[x >> 6]) >> (x & 63);
    if (word != 0) return std::min(to + 1, x + __builtin_ctzll(word));
    x = (x | 63) + 1;
  }
  return to + 1;
}

void TStackedLayers::Clear(std::vector<std::uint64_t>& bits, int x, int y) {
  bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWords) +
       static_cast<std::size_t>(x >> 6)] &= ~(std::uint64_t{1} << (x & 63));
}

TRect TStackedLayers::Square(int x, int y) const {
  const int side = 1 << FShift;
  return TRect{FArea.Left + x * side, FArea.Top + y * side, FArea.Left + (x + 1) * side,
               FArea.Top + (y + 1) * side};
}

bool TStackedLayers::Crowded(const TRect& r) const {
  TSpan span;
  if (!SpanOf(r, span)) return false;
  for (int y = span.Y0; y <= span.Y1; ++y)
    if (Next(FCrowd, y, span.X0, span.X1, true) <= span.X1) return true;
  return false;
}

bool TStackedLayers::Take(const std::vector<TRect>& ink, const TRect& bounds,
                          std::vector<TRect>& pieces) {
  // The squares the control may draw in: those under its ink that are open
  // before it takes from any of them.
  bool whole = true;
  FSquares.clear();
  for (const TRect& box : ink) {
    TSpan span;
    if (!SpanOf(box, span)) continue;
    for (int y = span.Y0; y <= span.Y1; ++y) {
      for (int x = Next(FOpen, y, span.X0, span.X1, true); x <= span.X1;) {
        const int end = Next(FOpen, y, x, span.X1, false) - 1;
        for (int i = x; i <= end; ++i) FSquares.push_back({i, y});
        x = Next(FOpen, y, end + 1, span.X1, true);
      }
      if (Next(FOpen, y, span.X0, span.X1, false) <= span.X1) whole = false;
    }
  }
  if (!whole) {
    // Runs of them across, each row's lengthening a piece of the row above
    // as wide; drawn once each, so the pieces must not overlap.
    std::sort(FSquares.begin(), FSquares.end(), [](const TSquare& a, const TSquare& b) {
      return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
    });
    FSquares.erase(
        std::unique(FSquares.begin(), FSquares.end(),
                    [](const TSquare& a, const TSquare& b) { return a.X == b.X && a.Y == b.Y; }),
        FSquares.end());
    const std::size_t first = pieces.size();
    FAbove.clear();
    for (std::size_t i = 0; i < FSquares.size();) {
      const int y = FSquares[i].Y;
      // Only the row just above lengthens.
      if (!FAbove.empty() && FAbove.front().Row != y - 1) FAbove.clear();
      FRow.clear();
      while (i < FSquares.size() && FSquares[i].Y == y) {
        std::size_t j = i;
        while (j + 1 < FSquares.size() && FSquares[j + 1].Y == y &&
               FSquares[j + 1].X == FSquares[j].X + 1)
          ++j;
        FRow.push_back({FSquares[i].X, FSquares[j].X, y, 0});
        i = j + 1;
      }
      std::size_t above = 0;
      for (TRun& run : FRow) {
        while (above < FAbove.size() && FAbove[above].From < run.From) ++above;
        if (above < FAbove.size() && FAbove[above].From == run.From && FAbove[above].To == run.To) {
          run.Piece = FAbove[above].Piece;
          pieces[run.Piece].Bottom = Square(run.To, y).Bottom;
        } else {
          run.Piece = pieces.size();
          const TRect a = Square(run.From, y), b = Square(run.To, y);
          pieces.push_back({a.Left, a.Top, b.Right, b.Bottom});
        }
      }
      FAbove.swap(FRow);
    }
    std::size_t kept = first;
    for (std::size_t i = first; i < pieces.size(); ++i) {
      const TRect p = pieces[i].Intersection(bounds);
      if (!p.Empty()) pieces[kept++] = p;
    }
    pieces.resize(kept);
  }
  for (const TRect& box : ink) {
    TSpan span;
    if (!SpanOf(box, span)) continue;
    const TRect r = box.Intersection(FArea);
    for (int y = span.Y0; y <= span.Y1; ++y) {
      for (int x = Next(FOpen, y, span.X0, span.X1, true); x <= span.X1;
           x = Next(FOpen, y, x + 1, span.X1, true)) {
        const TRect part = Square(x, y).Intersection(r);
        std::int64_t& left = FLeft[Index(x, y)];
        left -= std::int64_t{part.Width()} * part.Height();
        if (left <= 0) Clear(FOpen, x, y);
      }
    }
  }
  return whole;
}

}  // namespace vcl
