#pragma once

#include "ui/editor/history.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace velto::editor {

// Keeps the picture smoothly scaled to the size it is shown at below one picture pixel per
// device pixel (QPainter has no mipmaps, so a large picture drawn scaled would be jagged).
// The copy is made again only when the picture or its shown size changes.
class ScaledPicture {
public:
    // picture scaled to deviceSize (device pixels), or picture itself at its own size.
    const QImage& get(const QImage& picture, QSize deviceSize);

private:
    qint64 key_ = 0;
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
void paintCanvas(QPainter& p, const CanvasScene& scene, ScaledPicture& scaled);

}  // namespace velto::editor
