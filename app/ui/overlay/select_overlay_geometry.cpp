/*
 * Stateless functions that turn pointer positions into a selection rectangle and place the items
 * drawn around it. hitTest names the Drag for a press, dragCandidate computes the rectangle during
 * that drag, and tooSmall judges it at the end. Each candidate is worked out afresh from the
 * rectangle and point at the start of the drag, so rounding does not build up over many moves.
 * Edges may be inverted in between and are put in order before clamping.
 */
#include "select_overlay_geometry.h"

#include <algorithm>
#include <cmath>

namespace velto::overlay {
namespace {

struct Edges {
    double l, t, r, b;
};

Edges edgesOf(const QRectF& r) {
    return {r.left(), r.top(), r.right(), r.bottom()};
}

QRectF rectOf(Edges e) {
    return QRectF(QPointF(e.l, e.t), QPointF(e.r, e.b));
}

// Unlike std::clamp, defined when lo > hi (then lo wins).
double clampTo(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}

// Limits the offset rather than the edges, so both sides shift equally and the size survives. With
// l = 10, r = 110 and a width of 500, dx stays within -10 to 390.
Edges moved(Edges e, QPointF d, QSizeF area) {
    const double dx = clampTo(d.x(), -e.l, area.width() - e.r);
    const double dy = clampTo(d.y(), -e.t, area.height() - e.b);
    return {e.l + dx, e.t + dy, e.r + dx, e.b + dy};
}

// The result may be inverted or reach outside the area, except for a move, which is already
// limited here. Pulling the left edge past the right one gives l > r, which the caller puts in
// order.
Edges candidate(Drag drag, Edges e, QPointF start, QPointF pos, QSizeF area) {
    const QPointF d = pos - start;
    switch (drag) {
        case Drag::none:
            return e;
        case Drag::create:
            return {start.x(), start.y(), pos.x(), pos.y()};
        case Drag::move:
            return moved(e, d, area);
        case Drag::l:
            return {e.l + d.x(), e.t, e.r, e.b};
        case Drag::t:
            return {e.l, e.t + d.y(), e.r, e.b};
        case Drag::r:
            return {e.l, e.t, e.r + d.x(), e.b};
        case Drag::b:
            return {e.l, e.t, e.r, e.b + d.y()};
        case Drag::tl:
            return {e.l + d.x(), e.t + d.y(), e.r, e.b};
        case Drag::tr:
            return {e.l, e.t + d.y(), e.r + d.x(), e.b};
        case Drag::bl:
            return {e.l + d.x(), e.t, e.r, e.b + d.y()};
        case Drag::br:
            return {e.l, e.t, e.r + d.x(), e.b + d.y()};
    }
    return e;
}

}  // namespace

bool containsHalfOpen(const QRectF& r, QPointF p) {
    return r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom();
}

QRectF normalised(const QRectF& r) {
    const Edges e = edgesOf(r);
    return rectOf({std::min(e.l, e.r), std::min(e.t, e.b), std::max(e.l, e.r), std::max(e.t, e.b)});
}

// Corners are tested before edges, since a point near a corner is also near two edges. On a
// selection under 20 units wide the left and right zones overlap, and left wins because it is
// tested first.
Drag hitTest(const std::optional<QRectF>& sel, QPointF p) {
    if (!sel) return Drag::create;
    const Edges e = edgesOf(*sel);
    const double tol = edgeTolerance;
    const bool nearL = std::abs(p.x() - e.l) < tol, nearR = std::abs(p.x() - e.r) < tol;
    const bool nearT = std::abs(p.y() - e.t) < tol, nearB = std::abs(p.y() - e.b) < tol;
    const bool inX = e.l - tol < p.x() && p.x() < e.r + tol;
    const bool inY = e.t - tol < p.y() && p.y() < e.b + tol;
    if (nearL && nearT) return Drag::tl;
    if (nearR && nearT) return Drag::tr;
    if (nearL && nearB) return Drag::bl;
    if (nearR && nearB) return Drag::br;
    if (nearL && inY) return Drag::l;
    if (nearR && inY) return Drag::r;
    if (nearT && inX) return Drag::t;
    if (nearB && inX) return Drag::b;
    return containsHalfOpen(*sel, p) ? Drag::move : Drag::create;
}

Qt::CursorShape cursorFor(Drag drag) {
    switch (drag) {
        case Drag::move:
            return Qt::SizeAllCursor;
        case Drag::l:
        case Drag::r:
            return Qt::SizeHorCursor;
        case Drag::t:
        case Drag::b:
            return Qt::SizeVerCursor;
        case Drag::tl:
        case Drag::br:
            return Qt::SizeFDiagCursor;
        case Drag::tr:
        case Drag::bl:
            return Qt::SizeBDiagCursor;
        case Drag::none:
        case Drag::create:
            break;
    }
    return Qt::CrossCursor;
}

// Clamping each edge of the normalised candidate is its intersection with the overlay; unlike a
// plain intersection it also stays inside when the candidate lies wholly outside.
QRectF dragCandidate(Drag drag, const QRectF& dragRect, QPointF start, QPointF pos, QSizeF area) {
    // Ordering comes before clamping, so a flipped drag is handled like any other. A candidate
    // from x = 1200 to 1300 on a width of 1000 becomes 1000 to 1000, empty but inside.
    const Edges e =
        edgesOf(normalised(rectOf(candidate(drag, edgesOf(dragRect), start, pos, area))));
    const double w = area.width(), h = area.height();
    return rectOf({clampTo(e.l, 0, w), clampTo(e.t, 0, h), clampTo(e.r, 0, w), clampTo(e.b, 0, h)});
}

bool tooSmall(const QRectF& sel) {
    return sel.width() < minSelection || sel.height() < minSelection;
}

std::optional<QRectF> windowAt(const std::vector<QRectF>& windows, double k, QPointF p) {
    for (const QRectF& w : windows) {
        // Both corners are divided by k, so the hit test and the returned rectangle are in the
        // same units as p.
        const QRectF view(w.topLeft() / k, w.bottomRight() / k);
        if (containsHalfOpen(view, p)) return view;
    }
    return std::nullopt;
}

QString sizeText(const QRectF& rect, double k) {
    return QStringLiteral("%1 × %2")
        .arg(std::lround(rect.width() * k))
        .arg(std::lround(rect.height() * k));
}

QPointF sizeLabelPos(const QRectF& rect, double width) {
    const double left = clampTo(rect.left(), 0, width - 120);
    // A top of 35 puts the label at 5; a top of 34 puts it inside the rectangle, at 40.
    const double top = rect.top() > 34 ? rect.top() - 30 : rect.top() + 6;
    return {left, top};
}

QPointF confirmBarPos(const QRectF& sel, QSizeF area) {
    const double w = confirmBarSize.width(), h = confirmBarSize.height();
    const double left = clampTo(sel.right() - w, 8, area.width() - w - 8);
    // On a height of 1080, a selection ending at 1022 gets the bar at 1032, ending exactly at the
    // limit of 1072. One ending at 1030 gets it inside, at 980.
    const double top =
        sel.bottom() + h + 10 > area.height() - 8 ? sel.bottom() - h - 10 : sel.bottom() + 10;
    return {left, std::max(top, 8.0)};
}

QRectF toShotPixels(const QRectF& rect, double k) {
    return QRectF(rect.topLeft() * k, rect.bottomRight() * k);
}

}  // namespace velto::overlay
