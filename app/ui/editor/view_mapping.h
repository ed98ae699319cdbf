#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>

namespace velto::editor {

// How the picture is fitted into the canvas area: centred with a 28-unit margin on every side,
// never larger than one picture pixel per device pixel. There is no zoom or pan.
// View points are logical pixels of the canvas area; picture points are picture pixels.
struct ViewMapping {
    double scale = 1.0;  // shown size / (picture size / dpr)
    double dpr = 1.0;
    QPointF origin;  // top-left of the shown picture

    static ViewMapping fit(QSizeF area, double dpr, QSize picture);

    // Logical pixels per picture pixel: what the canvas painter scales by.
    double factor() const { return scale / dpr; }
    QPointF toImage(QPointF view) const { return (view - origin) / scale * dpr; }
    QPointF toView(QPointF image) const { return origin + image / dpr * scale; }
};

}  // namespace velto::editor
