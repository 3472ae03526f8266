#pragma once
// What of a window's children can be seen: an opaque control painted later
// hides what lies under it, and painting what is hidden only to paint over it
// costs in proportion to the hidden area (thousands of form-sized controls on
// an 8K form would fill hundreds of billions of pixels).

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

}  // namespace vcl
