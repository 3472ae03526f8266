#pragma once
// Fonts resolved once and reused: painting and measuring ask for the same few
// fonts over and over.

#include <QFont>
#include <QFontMetrics>

#include "vcl/graphics.h"

namespace vcl::qt {

struct TResolvedFont {
  QFont Font;
  QFontMetrics Metrics;
};

const TResolvedFont& ResolveFont(const TFont& font);

}  // namespace vcl::qt
