/*
 * Draws single characters of an icon font, either straight onto a painter or into pixmaps gathered
 * in a QIcon.
 */
#include "glyph_icon.h"

#include <QPainter>
#include <QPixmap>

namespace velto {

QFont glyphFont(int pixelSize) {
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixelSize);
    // Without merging, a glyph the font lacks is not borrowed from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintGlyph(QPainter& p, char16_t glyph, const QRectF& box, const QColor& color,
                int pixelSize) {
    p.save();
    p.setFont(glyphFont(pixelSize));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
    p.restore();
}

QIcon glyphIcon(char16_t glyph, const QColor& color, int pixelSize) {
    QIcon icon;
    for (const double ratio : {1.0, 2.0}) {
        // At size 20 and ratio 2 this is 40 × 40 device pixels, still painted in 20 × 20 logical
        // units.
        QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintGlyph(p, glyph, QRectF(0, 0, pixelSize, pixelSize), color, pixelSize);
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace velto
