#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The selection overlay's rectangle maths, free of widgets. Everything here is in view units (the
// overlay's logical units) unless a name says shot pixels; shot pixels = view units × k.
namespace velto::overlay {

// What a drag of the pointer does to the selection: create a new one, move it, or pull one edge
// (l, t, r, b) or corner (tl, tr, bl, br).
enum class Drag { none, create, move, l, t, r, b, tl, tr, bl, br };

// How close to an edge, in view units, the pointer grabs it.
inline constexpr double edgeTolerance = 10;
// A selection narrower or lower than this at the end of a drag is dropped.
inline constexpr double minSelection = 3;
// The size the confirm bar's placement reckons with.
inline constexpr QSizeF confirmBarSize{236, 40};

// Left ≤ x < right and top ≤ y < bottom: a point on the right or bottom edge is outside.
bool containsHalfOpen(const QRectF& r, QPointF p);

// The rectangle spanned by the same edges with left ≤ right and top ≤ bottom.
QRectF normalised(const QRectF& r);

// The drag a press at p starts, given the selection.
Drag hitTest(const std::optional<QRectF>& sel, QPointF p);

// The pointer shape that announces a drag kind in rectangle mode.
Qt::CursorShape cursorFor(Drag drag);

// The selection while a drag is under way: dragRect is the selection when the drag began (empty
// at (0, 0) when there was none), start where the button went down, pos where the pointer is now.
// The result is normalised and lies inside (0, 0, area); a moved selection keeps its size.
QRectF dragCandidate(Drag drag, const QRectF& dragRect, QPointF start, QPointF pos, QSizeF area);

// True when a selection is too thin to keep once the drag ends.
bool tooSmall(const QRectF& sel);

// The topmost of the windows (shot pixels, topmost first) that holds p, in view units.
std::optional<QRectF> windowAt(const std::vector<QRectF>& windows, double k, QPointF p);

// The rectangle's size in shot pixels, as "1280 × 720".
QString sizeText(const QRectF& rect, double k);

// The top-left corner of the size label of rect on an overlay of the given width: above the
// rectangle, or just inside its top when there is no room above.
QPointF sizeLabelPos(const QRectF& rect, double width);

// The top-left corner of the confirm bar under sel: below its bottom-right corner, or inside the
// selection above its bottom edge when the bar would leave the overlay.
QPointF confirmBarPos(const QRectF& sel, QSizeF area);

// The selection (view units) as a rectangle in shot pixels.
QRectF toShotPixels(const QRectF& rect, double k);

}  // namespace velto::overlay
