#include "icon_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace velto {
namespace {

const char* const family = "Material Icons";
const char* const fontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// A family fontconfig does not list is loaded from the Debian package's file.
void ensureFamily() {
    static const bool known = [] {
        if (QFontDatabase::families().contains(QLatin1String(family))) return true;
        return QFontDatabase::addApplicationFont(QLatin1String(fontFile)) >= 0;
    }();
    Q_UNUSED(known);
}

}  // namespace

QFont iconFont(double size) {
    ensureFamily();
    QFont font{QLatin1String(family)};
    font.setPixelSize(std::max(1, int(size + 0.5)));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString glyphText(Glyph glyph) {
    return QString(QChar(char16_t(glyph)));
}

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    paintGlyph(p, glyph, box, color, std::min(box.width(), box.height()));
}

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color, double size) {
    p.save();
    p.setFont(iconFont(size));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, glyphText(glyph));
    p.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size) {
    std::vector<double> ratios{1.0, 2.0};
    if (qGuiApp && !std::count(ratios.begin(), ratios.end(), qGuiApp->devicePixelRatio()))
        ratios.push_back(qGuiApp->devicePixelRatio());
    QIcon icon;
    for (const double ratio : ratios) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintGlyph(p, glyph, QRectF(0, 0, size, size), color, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace velto
