#pragma once
// What of a window's children can be seen: an opaque control painted later
// hides what lies under it, and painting what is hidden only to paint over it
// costs in proportion to the hidden area (thousands of form-sized controls on
// an 8K form would fill hundreds of billions of pixels).

#include <cstdint>
#include <vector>

#include "vcl/controls.h"

namespace vcl {

// For each rectangle, in paint order, the bounding box of its part that no
// opaque rectangle after it covers; empty when all of it is covered. Large
// opaque rectangles cut it, a bounded number of them; a small one hides it
// only when it holds it whole. So the answer may be larger than the visible
// part, never smaller.
std::vector<TRect> UncoveredBounds(const std::vector<TRect>& rects,
                                   const std::vector<bool>& opaque);

// Draws transparent controls only where fewer than MaxStackedLayers layers of
// ink lie over the spot. The window is cut into squares, each with an
// allowance of MaxStackedLayers times its area. The controls, from the topmost
// down, take from the allowance of each square as much as their ink covers of
// it, and are drawn in the squares that had some left. So the area drawn stays
// within MaxStackedLayers + 1 times the window's, and a control under fewer
// layers is drawn whole.
class TStackedLayers {
 public:
  // `area`: the part of the window that is painted; `bounds`: of its
  // transparent controls. Only squares that these cover more than
  // MaxStackedLayers times can run out of allowance.
  TStackedLayers(const TRect& area, const std::vector<TRect>& bounds);

  // Whether any of the squares under `r` can run out: the ink of a control
  // whose bounds meet none need not be asked for.
  bool Crowded(const TRect& r) const;

  // For each transparent control with a crowded square, from the topmost
  // down, with the boxes of its ink and its bounds: true when all of it may
  // be drawn; otherwise appends the parts of its bounds to draw (maybe none,
  // never overlapping) to `pieces`.
  bool Take(const std::vector<TRect>& ink, const TRect& bounds, std::vector<TRect>& pieces);

 private:
  struct TSpan {
    int X0, X1, Y0, Y1;  // squares, inclusive
  };
  bool SpanOf(const TRect& r, TSpan& span) const;
  // The first square at or after `from` in `row` (up to `to`) whose bit in
  // `bits` is set, or to + 1; with `set` false, the first whose bit is clear.
  int Next(const std::vector<std::uint64_t>& bits, int row, int from, int to, bool set) const;
  void Clear(std::vector<std::uint64_t>& bits, int x, int y);
  TRect Square(int x, int y) const;
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(FColumns) +
           static_cast<std::size_t>(x);
  }

  TRect FArea;
  int FShift = 6;  // squares of 64 pixels, larger on larger windows
  int FColumns = 0;
  int FRows = 0;
  int FWords = 0;                     // of a bit set per row
  std::vector<std::int64_t> FLeft;    // allowance per square
  std::vector<std::uint64_t> FOpen;   // squares with allowance left
  std::vector<std::uint64_t> FCrowd;  // squares that can run out
  struct TSquare {
    int X, Y;
  };
  std::vector<TSquare> FSquares;  // where the control being taken may draw
  struct TRun {
    int From, To, Row;
    std::size_t Piece;
  };
  std::vector<TRun> FAbove, FRow;  // runs of those squares in the row before and in this one
};

}  // namespace vcl
