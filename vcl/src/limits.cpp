/*
 * Throws for a render size past its limits and clamps coordinates to plus or minus MaxCoordinate.
 */
#include "vcl/limits.h"

#include <algorithm>

namespace vcl {

void CheckRenderSize(std::int64_t width, std::int64_t height) {
  // A form whose sides are each within MaxRenderSide still throws when their product passes
  // MaxRenderPixels.
  if (width > MaxRenderSide || height > MaxRenderSide || width * height > MaxRenderPixels)
    throw Exception("Form too large to render (" + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels; the limit is " +
                    std::to_string(MaxRenderPixels) + " pixels, at most " +
                    std::to_string(MaxRenderSide) + " a side)");
}

int ClampCoordinate(std::int64_t value) {
  // Clamped in 64 bits before narrowing to int.
  return static_cast<int>(
      std::clamp<std::int64_t>(value, -std::int64_t{MaxCoordinate}, MaxCoordinate));
}

}  // namespace vcl
