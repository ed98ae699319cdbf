#include "ui/editor/outline_fill.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace velto::editor {
namespace {

// The layer is laid at whole device pixels with no scaling, no clip and nothing else that
// would change the sum; anything else takes Qt's own route.
bool layerGivesSamePixels(const QPainter& p) {
    const QPaintDevice* device = p.device();
    return device && device->devicePixelRatio() == 1 && !p.hasClipping() &&
           !p.viewTransformEnabled() && p.opacity() == 1.0 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver &&
           p.transform().type() < QTransform::TxProject;
}

}  // namespace

void fillOutline(QPainter& p, const QPainterPath& path, QRgb color) {
    if (qAlpha(color) == 255 || !layerGivesSamePixels(p)) {
        p.fillPath(path, QColor::fromRgba(color));
        return;
    }
    // Device pixels the fill can touch: its control points' box, widened for anti-aliasing.
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    const QRect area =
        p.transform().mapRect(path.controlPointRect()).toAlignedRect().adjusted(-1, -1, 1, 1) &
        device;
    if (area.isEmpty()) return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {  // no memory for the layer: the slow way still draws it
        p.fillPath(path, QColor::fromRgba(color));
        return;
    }
    layer.fill(Qt::transparent);
    {
        // Source mode writes colour × coverage without blending, Qt's inline path.
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.setTransform(p.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
        lp.fillPath(path, QColor::fromRgba(color));
    }
    p.save();
    p.resetTransform();
    // Unscaled at whole pixels smoothing changes nothing, and without it Qt blends the layer in
    // one call instead of handing it to its thread pool.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(area.topLeft(), layer);
    p.restore();
}

QPainterPath privateCopy(const QPainterPath& path) {
    QPainterPath copy;
    copy.addPath(path);
    copy.setFillRule(path.fillRule());
    return copy;
}

}  // namespace velto::editor
