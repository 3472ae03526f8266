#pragma once
// Conversions between the framework's values and Qt's.
// Private to the backend (not installed); exported for its own tests and
// benchmarks only.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "vcl/export.h"
#include "vcl/graphics.h"

namespace vcl {
struct TCursorImage;
}  // namespace vcl

namespace vcl::qt {

VCL_EXPORT QColor ColorFor(vcl::TColor color);
// Families the system lacks ("MS Sans Serif" and the like) become DejaVu Sans;
// a negative height is the pixel size.
VCL_EXPORT QFont FontFor(const vcl::TFont& font);
// AND/XOR masks to a bitmap cursor: black and white stay, transparent stays
// transparent, and inverted pixels (which X11 and Wayland cannot show) are black.
VCL_EXPORT QCursor CursorFromImage(const vcl::TCursorImage& image);
// The cursor a control's cursor number shows: the screen's table first, then
// Qt's own shape for the standard numbers, else the arrow.
VCL_EXPORT QCursor CursorFor(vcl::TCursor cursor);

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStd(const QString& text) {
  return text.toStdString();
}

}  // namespace vcl::qt
