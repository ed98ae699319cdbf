#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRgb>
#include <QString>

class QPainter;

namespace velto::editor {

// The drawn form of a label in picture pixels: its glyphs as a path placed at pos + (4, 4), and
// the blurred halo behind them. Built from outlines, not from screen-hinted text, so a label has
// the same size and place at every zoom and in the written file.
class LabelShape {
public:
    LabelShape(const QString& text, QPointF pos, double fontSize, QRgb color);

    // With copyPath the glyphs are filled from a copy of their own (see PathUse).
    void paint(QPainter& p, QRgb color, bool copyPath = false) const;
    // The layout box: the text's advance wide, 1.15 × the font size high.
    QRectF box() const { return box_; }
    // What painting may cover, halo included, before anti-aliasing.
    QRectF reach() const;

    // The font family list of labels: the design's face first, then the free sans installed here.
    static QFont font(double pixelSize);
    // Black at 60 % for a light colour (relative luminance above 0.5), white at 60 % otherwise.
    static QRgb haloColor(QRgb color);
    // WCAG relative luminance of the colour, alpha ignored.
    static double luminance(QRgb color);

private:
    QPainterPath glyphs_;
    QRectF box_;
    QImage halo_;  // premultiplied, one pixel per picture pixel
    QPointF haloAt_;
};

}  // namespace velto::editor
