#pragma once
// Conversions between the framework's values and Qt's.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "vcl/graphics.h"

namespace vcl {
struct TCursorImage;
}  // namespace vcl

namespace vcl::qt {

QColor ColorFor(vcl::TColor color);
// Families the system lacks ("MS Sans Serif" and the like) become DejaVu Sans;
// a negative height is the pixel size.
QFont FontFor(const vcl::TFont& font);
// AND/XOR masks to a bitmap cursor: black and white stay, transparent stays
// transparent, and inverted pixels (which X11 and Wayland cannot show) are black.
QCursor CursorFromImage(const vcl::TCursorImage& image);
// The cursor a control's cursor number shows: the screen's table first, then
// Qt's own shape for the standard numbers, else the arrow.
QCursor CursorFor(vcl::TCursor cursor);

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStd(const QString& text) {
  return text.toStdString();
}

}  // namespace vcl::qt
