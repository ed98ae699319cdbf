#pragma once

#include "ui/editor/label_shape.h"
#include "ui/editor/tools.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <memory>
#include <vector>

namespace velto::editor {

// One annotation drawn over the picture, in picture pixels. Once it is in the history it never
// changes; only the stroke being drawn gains points while the pointer moves.
struct Annot {
    QRgb color = 0;      // ARGB, not premultiplied
    double width = 0.0;  // stroke width in picture pixels

    virtual ~Annot() = default;

protected:
    Annot(QRgb color, double width) : color(color), width(width) {}
    Annot(const Annot&) = default;
    Annot& operator=(const Annot&) = default;
};

// A pen or highlighter line through every pointer sample; never empty.
struct Stroke : Annot {
    std::vector<QPointF> points;
    bool highlighter = false;
    // The outline of the stroked line, made when first drawn and again only if points grew;
    // filling it costs a fraction of stroking the line anew on every frame.
    mutable QPainterPath outline;
    mutable size_t outlinePoints = 0;

    Stroke(QRgb color, double width, QPointF first, bool highlighter)
        : Annot(color, width), points{first}, highlighter(highlighter) {}
};

struct Arrow : Annot {
    QPointF from;  // tail
    QPointF to;    // tip

    Arrow(QRgb color, double width, QPointF from, QPointF to)
        : Annot(color, width), from(from), to(to) {}
};

// A rounded rectangle outline; rect is always normalised.
struct Box : Annot {
    QRectF rect;

    Box(QRgb color, double width, QRectF rect) : Annot(color, width), rect(rect) {}
};

// One line of text whose layout box starts 4 picture pixels right of and below pos. width is
// the preset the font size derives from; text is trimmed and never empty.
struct Label : Annot {
    QPointF pos;
    QString text;

    // Its outline and halo, made once: the label never changes.
    std::shared_ptr<const LabelShape> shape;

    Label(QRgb color, double width, QPointF pos, QString text)
        : Annot(color, width),
          pos(pos),
          text(std::move(text)),
          shape(std::make_shared<LabelShape>(this->text, pos, labelFontSize(width), color)) {}
};

// A rectangle of the picture hidden under a mosaic. rect lies on whole picture pixels inside the
// picture; mosaic is its pixels (premultiplied ARGB, rect's size), made once from the picture as
// it was under the rectangle, so screen and file show the very same blocks.
struct Redact : Annot {
    QRect rect;
    QImage mosaic;

    Redact(QRect rect, QImage mosaic, int block)
        : Annot(0, block), rect(rect), mosaic(std::move(mosaic)) {}
};

// A numbered disc centred on center; width is its diameter. The number's outline, centred on
// the disc, is made once.
struct StepMark : Annot {
    QPointF center;
    int number = 0;
    QPainterPath digits;

    StepMark(QRgb color, double diameter, QPointF center, int number);
};

// Annotations are shared between history steps, never copied.
using AnnotPtr = std::shared_ptr<const Annot>;
using AnnotList = std::vector<AnnotPtr>;

}  // namespace velto::editor
