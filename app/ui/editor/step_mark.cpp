#include "ui/editor/annot.h"

#include <QFont>
#include <QTransform>

#include <algorithm>

namespace velto::editor {

StepMark::StepMark(QRgb color, double diameter, QPointF center, int number)
    : Annot(color, diameter), center(center), number(number) {
    // Outlines, like labels, so the number keeps its size and place at every zoom and in the
    // file; the digits are centred by their own bounds, which centres them optically.
    const QFont f = LabelShape::font(100);
    const QString text = QString::number(number);
    QPainterPath path;
    path.addText(0, 0, f, text);
    const QRectF bounds = path.boundingRect();
    // Wider numbers shrink to stay inside the disc.
    const double k = diameter * std::min(0.46 / bounds.height(), 0.66 / bounds.width());
    digits = QTransform::fromTranslate(center.x(), center.y())
                 .scale(k, k)
                 .translate(-bounds.center().x(), -bounds.center().y())
                 .map(path);
}

}  // namespace velto::editor
