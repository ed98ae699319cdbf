#pragma once

#include <QPainterPath>
#include <QRgb>

class QPainter;

namespace velto::editor {

// Fills path in color (ARGB, not premultiplied) with the painter's transform, to the same pixels
// as QPainter::fillPath. Qt 6.4 hands each batch of spans of a translucent fill to its thread
// pool and waits for it, which made a highlighter several times slower than the same fill in an
// opaque colour; so a translucent colour is written into a transparent layer of the path's size
// (no blending: colour × coverage) and the layer laid over the target, which is the very sum
// Qt's translucent fill computes pixel by pixel.
void fillOutline(QPainter& p, const QPainterPath& path, QRgb color);

// A path with the same elements and fill rule that shares no data with path, for filling on
// another thread (Qt makes caches inside a path's shared data the first time it fills it).
QPainterPath privateCopy(const QPainterPath& path);

}  // namespace velto::editor
