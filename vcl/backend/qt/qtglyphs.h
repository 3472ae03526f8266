#pragma once
// Drawing laid-out glyphs: only those that can be seen, and letters too large
// for Qt's own glyph cache from a cache of their own.

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRegion>

namespace vcl::qt {

// Draws the letters of `run` at `origin` in `color` that it has pictures
// for, as QPainter::drawGlyphRun would, and returns the rest for Qt to draw
// (empty when there is none). Glyphs whose boxes lie wholly outside `visible`
// (painter co-ordinates) are left out of both; `allVisible` says the run's
// ink lies inside it, and spares looking at each glyph. With `pieces`, pictures are
// drawn only within them, each piece as a rectangle: Qt clips a picture to a
// rectangle far faster than to a region.
QGlyphRun DrawGlyphPictures(QPainter& painter, QPointF origin, const QGlyphRun& run,
                            const QRect& visible, bool allVisible, const QColor& color,
                            const QRegion* pieces);

}  // namespace vcl::qt
