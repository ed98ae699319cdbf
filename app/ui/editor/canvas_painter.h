#pragma once

#include "ui/editor/history.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace velto::editor {

// What the canvas keeps between frames: the current state (picture and annotations) drawn once
// at the size it is shown, in device pixels. A pointer move then repaints only the annotation
// being drawn and the crop overlay over it. Redrawn when the state or the shown size changes;
// a state that only adds one annotation to the drawn one gets just that annotation drawn on.
// Below one picture pixel per device pixel the picture comes from a smoothly scaled copy
// (QPainter has no mipmaps, so a large picture drawn scaled would be jagged).
class CanvasCache {
public:
    // The state drawn at deviceSize (never larger than the picture).
    const QImage& layer(const Step& step, QSize deviceSize);

private:
    const QImage& scaledPicture(const QImage& picture, QSize deviceSize);

    void paintLayer(const Step& step, QSize deviceSize);
    bool extendsLayer(const Step& step, QSize deviceSize) const;

    quint64 stepId_ = 0;
    qint64 layerPicture_ = 0;
    AnnotList layerAnnots_;  // what the layer shows
    QImage layer_;
    qint64 pictureKey_ = 0;
    QImage scaled_;
};

// What the canvas shows of one state: the picture, its annotations, the one being drawn and
// the crop overlay, all in picture pixels placed at origin (logical pixels) × factor.
struct CanvasScene {
    const Step* step = nullptr;
    const Annot* pending = nullptr;
    std::optional<QRectF> crop;  // only while the crop tool is active
    QPointF origin;              // logical pixels inside the canvas area
    double factor = 1.0;         // logical pixels per picture pixel
    double dpr = 1.0;            // device pixels per logical pixel
};

// Draws the scene; nothing of it leaves the picture's rectangle.
void paintCanvas(QPainter& p, const CanvasScene& scene, CanvasCache& cache);

}  // namespace velto::editor
