#pragma once
// Pixel checks for pictures the Qt backend rendered.

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

namespace testing_support {

// Pixels of `area` whose colour is within `tolerance` of `colour` (the sum of
// the channels' differences).
inline int CountNear(const QImage& image, QRect area, QColor colour, int tolerance = 30) {
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
              std::abs(p.blue() - colour.blue()) <=
          tolerance)
        ++n;
    }
  return n;
}

}  // namespace testing_support
