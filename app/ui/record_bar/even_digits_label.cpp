/*
 * Lays text out character by character: sizeHint sums the widths given by advance, and paintEvent
 * centres each character in a cell of that same width, so both must keep using advance.
 */
#include "even_digits_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace velto::recbar {

EvenDigitsLabel::EvenDigitsLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EvenDigitsLabel::setText(const QString& text) {
    if (text == text_) return;
    // True for any change of length, shorter too; at equal length, one digit for another keeps the
    // width.
    const bool longer = text.size() != text_.size();
    text_ = text;
    if (longer) updateGeometry();
    update();
}

qreal EvenDigitsLabel::advance(QChar c) const {
    const QFontMetricsF m(font());
    if (!c.isDigit()) return m.horizontalAdvance(c);
    qreal widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, m.horizontalAdvance(QChar(d)));
    return widest;
}

QSize EvenDigitsLabel::sizeHint() const {
    qreal w = 0;
    for (QChar c : text_) w += advance(c);
    // Rounded up, plus one pixel: 40.2 gives 42.
    return {int(std::ceil(w)) + 1, QFontMetrics(font()).height()};
}

void EvenDigitsLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    qreal x = 0;
    for (QChar c : text_) {
        const qreal w = advance(c);
        p.drawText(QRectF(x, 0, w, height()), Qt::AlignCenter, QString(c));
        x += w;
    }
}

}  // namespace velto::recbar
