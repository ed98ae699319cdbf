#include "ui/editor/canvas_painter.h"

#include "ui/editor/annot_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velto::editor {
namespace {

void paintCropOverlay(QPainter& p, const QRectF& picture, QRectF crop, double factor) {
    crop = crop.normalized();
    QPainterPath shade;
    shade.addRect(picture);
    QPainterPath inner;
    inner.addRect(crop);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shade.subtracted(inner), QColor::fromRgba(0x99000000));
    p.setPen(QPen(Qt::white, 2 / factor));
    p.setBrush(Qt::NoBrush);
    p.drawRect(crop);
    p.setPen(QPen(QColor::fromRgba(0x61FFFFFF), 1 / factor));
    for (int i = 1; i <= 2; ++i) {
        const double x = crop.left() + crop.width() * i / 3;
        const double y = crop.top() + crop.height() * i / 3;
        p.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
        p.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
    }
}

}  // namespace

const QImage& ScaledPicture::get(const QImage& picture, QSize deviceSize) {
    if (deviceSize == picture.size() || deviceSize.isEmpty()) return picture;
    const qint64 key = picture.cacheKey();
    if (key != key_ || scaled_.size() != deviceSize) {
        scaled_ = picture.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        key_ = key;
    }
    return scaled_;
}

void paintCanvas(QPainter& p, const CanvasScene& scene, ScaledPicture& scaled) {
    const QImage& picture = scene.step->image;
    const QRectF bounds(0, 0, picture.width(), picture.height());
    p.save();
    p.translate(scene.origin);
    p.scale(scene.factor, scene.factor);
    p.setClipRect(bounds);
    if (scene.factor < 1) {
        const double k = scene.factor * scene.dpr;
        const QSize device(int(std::lround(picture.width() * k)),
                           int(std::lround(picture.height() * k)));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(bounds, scaled.get(picture, device));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QPointF(0, 0), picture);
    }
    for (const AnnotPtr& a : scene.step->annots) paintAnnot(p, *a);
    if (scene.pending) paintAnnot(p, *scene.pending);
    if (scene.crop) paintCropOverlay(p, bounds, *scene.crop, scene.factor);
    p.restore();
}

}  // namespace velto::editor
