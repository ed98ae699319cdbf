/*
 * Draws the editor's icons as characters of the "Material Icons" font, which must be available to
 * the application under that family name. paintIcon() draws one with any painter, and menuIcon()
 * uses it to fill a pixmap for a QIcon.
 */
#include "ui/editor/editor_icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace velto::editor {
namespace {

QChar glyph(EditorIcon icon) {
    switch (icon) {
        case EditorIcon::pen:
            return QChar(0xe3c9);  // edit
        case EditorIcon::marker:
            return QChar(0xe22b);  // border_color
        case EditorIcon::arrow:
            return QChar(0xf1e1);  // north_east
        case EditorIcon::box:
            return QChar(0xe3c6);  // crop_square
        case EditorIcon::text:
            return QChar(0xe264);  // title
        case EditorIcon::crop:
            return QChar(0xe3be);  // crop
        case EditorIcon::undo:
            return QChar(0xe166);  // undo
        case EditorIcon::redo:
            return QChar(0xe15a);  // redo
        case EditorIcon::copy:
            return QChar(0xe14d);  // content_copy
        case EditorIcon::save:
            return QChar(0xe161);  // save
        case EditorIcon::saveAs:
            return QChar(0xeb60);  // save_as
        case EditorIcon::tintora:
            return QChar(0xe663);  // auto_fix_high
        case EditorIcon::check:
            return QChar(0xe5ca);  // check
        case EditorIcon::folder:
            return QChar(0xe2c7);  // folder
    }
    // Reached only for a value outside the enum; the switch has no default, so compilers can warn
    // about an icon without a case.
    return {};
}

}  // namespace

void paintIcon(QPainter& p, EditorIcon icon, const QRectF& box, const QColor& color) {
    QFont f(QStringLiteral("Material Icons"));
    // A font's pixel size must be above zero: a box 18.7 high gives 18, one 0.6 high gives 1.
    f.setPixelSize(qMax(1, int(box.height())));
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QString(glyph(icon)));
    p.restore();
}

QIcon menuIcon(EditorIcon icon, int size, const QColor& color) {
    const qreal dpr = qGuiApp->devicePixelRatio();
    // The pixmap is made in device pixels, 30 × 30 for size 20 at a ratio of 1.5, while painting
    // stays in logical units.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintIcon(p, icon, QRectF(0, 0, size, size), color);
    // The painter has to let go of the pixmap before the icon shares it.
    p.end();
    return QIcon(pixmap);
}

}  // namespace velto::editor
