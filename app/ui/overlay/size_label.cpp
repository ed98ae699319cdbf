#include "size_label.h"

#include "select_overlay_geometry.h"
#include "ui/widgets/overlay_style.h"

#include <QFontMetricsF>
#include <QPainter>

namespace velto::overlay {
namespace {

constexpr double padX = 8, padY = 4, radius = 6;
const QColor boxColor(0x1E, 0x20, 0x26, 0xE6);

}  // namespace

SizeLabel::SizeLabel(const QWidget& overlay) : font_(unitFont(overlay, 12.5, QFont::DemiBold)) {}

QRectF SizeLabel::box(const QRectF& rect, double k, double width) const {
    const QFontMetricsF metrics(font_);
    const QSizeF text(metrics.horizontalAdvance(sizeText(rect, k)), metrics.height());
    return QRectF(sizeLabelPos(rect, width), text + QSizeF(2 * padX, 2 * padY));
}

void SizeLabel::paint(QPainter& p, const QRectF& rect, double k, double width) const {
    const QRectF b = box(rect, k, width);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(boxColor);
    p.drawRoundedRect(b, radius, radius);
    p.setFont(font_);
    p.setPen(Qt::white);
    p.drawText(b, Qt::AlignCenter, sizeText(rect, k));
    p.restore();
}

}  // namespace velto::overlay
