#pragma once

#include <QRectF>

class QPainter;

namespace velto {

// The two language flags, drawn to fill box (logical pixels).
void paintFrFlag(QPainter& p, const QRectF& box);
void paintUkFlag(QPainter& p, const QRectF& box);

}  // namespace velto
