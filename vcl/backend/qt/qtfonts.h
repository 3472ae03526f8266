#pragma once
// Fonts resolved once and reused: painting and measuring ask for the same few
// fonts over and over.
// Private to the backend (not installed); exported for its own tests and
// benchmarks only.

#include <QFont>
#include <QFontMetrics>

#include "vcl/export.h"
#include "vcl/graphics.h"

namespace vcl::qt {

struct VCL_EXPORT TResolvedFont {
  QFont Font;
  QFontMetrics Metrics;
};

VCL_EXPORT const TResolvedFont& ResolveFont(const TFont& font);

}  // namespace vcl::qt
