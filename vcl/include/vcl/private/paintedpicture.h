#pragma once
// Not installed: for the framework's backends, as Qt's private headers are.
// Part of no promise of compatibility.

#include <memory>

#include "vcl/graphics.h"

namespace vcl::detail {

// What a device made of a picture to draw it again (a backend's own image of
// its pixels), kept with the picture: a picture painted again is converted
// again only after it changed, and the copy goes with the picture.
struct TPaintedPicture {
  // The copy `maker` (any address the device's code owns) made of the picture
  // as it is now; null when there is none.
  template <class T>
  static std::shared_ptr<const T> Find(const TBitmap& bitmap, const void* maker) {
    if (bitmap.FPaintedBy != maker) return nullptr;
    return std::static_pointer_cast<const T>(bitmap.FPainted);
  }
  static void Keep(const TBitmap& bitmap, const void* maker, std::shared_ptr<const void> copy) {
    bitmap.FPainted = std::move(copy);
    bitmap.FPaintedBy = maker;
  }
};

}  // namespace vcl::detail
