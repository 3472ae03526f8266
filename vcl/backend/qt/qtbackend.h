#pragma once
// The Qt 6 Widgets backend. Each TForm becomes a top-level QWidget that paints
// the form and every control on it (windowed children included) through the
// shared window painter, routes mouse input to the control under the pointer,
// shows each control's cursor and hint, and runs modal loops, menus and boxes.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <memory>
#include <string>

#include "backend/backend.h"
#include "backend/qt/qtapp.h"

class QWidget;

namespace vcl {
struct TCursorImage;
}  // namespace vcl

namespace vcl::qt {

// Paints the form's client area offscreen with the same code a window uses.
QImage RenderFormToImage(vcl::TForm& form);

// The window of a form, created (hidden) on first use.
QWidget* FormWidget(vcl::TForm& form);

// Synthetic input at a client point of a form, delivered like real input.
void SendMousePress(vcl::TForm& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
void SendMouseRelease(vcl::TForm& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
void SendMouseClick(vcl::TForm& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
void SendMouseMove(vcl::TForm& form, int x, int y);
// Asks for the tooltip at a point; returns the text shown (empty: none).
std::string SendToolTipRequest(vcl::TForm& form, int x, int y);

// Conversions.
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

}  // namespace vcl::qt
