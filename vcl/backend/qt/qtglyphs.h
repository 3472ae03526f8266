#pragma once
// Drawing laid-out glyphs: only those that can be seen, and letters too large
// for Qt's own glyph cache from a cache of their own.

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QRect>

namespace vcl::qt {

// Draws `run` at `origin` in `color`, as QPainter::drawGlyphRun would, leaving
// out the glyphs whose boxes lie wholly outside `visible` (painter
// co-ordinates).
void DrawVisibleGlyphs(QPainter& painter, QPointF origin, const QGlyphRun& run,
                       const QRect& visible, const QColor& color);

}  // namespace vcl::qt
