#include "ui/editor/canvas_painter.h"

#include "ui/editor/annot_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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

// In the layer's format, so that a layer without annotations can be this very image.
const QImage& CanvasCache::scaledPicture(const QImage& picture, QSize deviceSize) {
    if (picture.cacheKey() != pictureKey_ || scaled_.size() != deviceSize) {
        scaled_ = picture.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.convertTo(QImage::Format_ARGB32_Premultiplied);
        pictureKey_ = picture.cacheKey();
    }
    return scaled_;
}

bool CanvasCache::extendsLayer(const Step& step, QSize deviceSize) const {
    return layer_.size() == deviceSize && step.image.cacheKey() == layerPicture_ &&
           step.annots.size() == layerAnnots_.size() + 1 &&
           std::equal(layerAnnots_.begin(), layerAnnots_.end(), step.annots.begin());
}

const QImage& CanvasCache::layer(const Step& step, QSize deviceSize) {
    if (step.id == stepId_ && layer_.size() == deviceSize) return layer_;
    if (extendsLayer(step, deviceSize)) {
        QPainter p(&layer_);
        p.scale(double(deviceSize.width()) / step.image.width(),
                double(deviceSize.height()) / step.image.height());
        paintAnnot(p, *step.annots.back());
    } else {
        paintLayer(step, deviceSize);
    }
    stepId_ = step.id;
    layerPicture_ = step.image.cacheKey();
    layerAnnots_ = step.annots;
    return layer_;
}

void CanvasCache::paintLayer(const Step& step, QSize deviceSize) {
    const QImage& picture = step.image;
    QPainter p;
    if (deviceSize == picture.size()) {
        layer_ = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
        layer_.fill(Qt::transparent);
        p.begin(&layer_);
        p.drawImage(QPointF(0, 0), picture);  // one picture pixel per device pixel: unfiltered
    } else if (step.annots.empty()) {
        // Nothing on the picture: the layer shares the scaled picture's pixels, until the first
        // annotation painted onto it gives it pixels of its own.
        layer_ = scaledPicture(picture, deviceSize);
        return;
    } else {
        // Copied, not blended over a cleared layer: the same pixels, 2–3 ms less per undo frame.
        layer_ = scaledPicture(picture, deviceSize).copy();
        p.begin(&layer_);
        p.scale(double(deviceSize.width()) / picture.width(),
                double(deviceSize.height()) / picture.height());
    }
    for (const AnnotPtr& a : step.annots) paintAnnot(p, *a);
}

void paintCanvas(QPainter& p, const CanvasScene& scene, CanvasCache& cache) {
    const QImage& picture = scene.step->image;
    if (picture.isNull()) return;
    const double k = scene.factor * scene.dpr;  // device pixels per picture pixel, at most 1
    const QSize device(std::max(1, int(std::lround(picture.width() * k))),
                       std::max(1, int(std::lround(picture.height() * k))));
    // The layer sits on whole device pixels, so it is copied, never resampled.
    const QPointF origin(std::round(scene.origin.x() * scene.dpr) / scene.dpr,
                         std::round(scene.origin.y() * scene.dpr) / scene.dpr);
    p.save();
    p.drawImage(QRectF(origin, QSizeF(device) / scene.dpr), cache.layer(*scene.step, device));
    // What is drawn over the layer follows the layer's own placement, to the pixel.
    p.translate(origin);
    p.scale(device.width() / (picture.width() * scene.dpr),
            device.height() / (picture.height() * scene.dpr));
    const QRectF bounds(0, 0, picture.width(), picture.height());
    p.setClipRect(bounds);
    if (scene.pending) paintAnnot(p, *scene.pending);
    if (scene.crop) paintCropOverlay(p, bounds, *scene.crop, scene.factor);
    p.restore();
}

}  // namespace velto::editor
