/*
 * Measures and paints the size text, taking the wording and position from the geometry functions.
 */
#include "size_label.h"

#include "select_overlay_geometry.h"
#include "ui/widgets/overlay_style.h"

#include <QFontMetricsF>
#include <QPainter>

namespace velto::overlay {
namespace {

constexpr double padX = 8, padY = 4;

}  // namespace

SizeLabel::SizeLabel(const QWidget& overlay) : font_(unitFont(overlay, 12.5, QFont::DemiBold)) {}

QRectF SizeLabel::box(const QRectF& rect, double k, double width) const {
    const QFontMetricsF metrics(font_);
    const QSizeF text(metrics.horizontalAdvance(sizeText(rect, k)), metrics.height());
    // The padding is added on both sides, so text measuring 70 by 16 gives a box of 86 by 24.
    return QRectF(sizeLabelPos(rect, width), text + QSizeF(2 * padX, 2 * padY));
}

void SizeLabel::paint(QPainter& p, const QRectF& rect, double k, double width) const {
    paintTextBox(p, box(rect, k, width), sizeText(rect, k), font_);
}

}  // namespace velto::overlay
