/*
 * Works out the focus frame drawn round a link's measured text, clipped to the client area.
 */
#include "urllabel/linkgeometry.h"

#include <algorithm>

namespace urllabel {

vcl::TRect TLinkGeometry::FocusFrame(const vcl::TRect& client) const {
  vcl::TRect r{TextLeft - 2, 0, TextLeft + TextWidth + 2, LineHeight + 3};
  r.Right = std::min(r.Right, client.Right);
  r.Bottom = std::min(r.Bottom, client.Bottom);
  return r;
}

}  // namespace urllabel
