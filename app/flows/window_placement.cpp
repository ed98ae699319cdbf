#include "window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velto {
namespace {

DisplayArea areaOf(const QScreen* s) {
    return {s->geometry(), s->availableGeometry()};
}

}  // namespace

QPoint centredPosition(const std::vector<DisplayArea>& displays, const DisplayArea& primary,
                       QPoint pointer, QSize window) {
    const DisplayArea* target = &primary;
    for (const DisplayArea& d : displays) {
        // The visible-area origin extended by the display's full size.
        const QPoint origin = d.available.isEmpty() ? d.full.topLeft() : d.available.topLeft();
        if (QRect(origin, d.full.size()).contains(pointer)) {
            target = &d;
            break;
        }
    }
    const QRect area = target->available.isEmpty() ? target->full : target->available;
    return area.topLeft() +
           QPoint((area.width() - window.width()) / 2, (area.height() - window.height()) / 2);
}

void prepareMainWindow(QWidget& window) {
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.setWindowState(Qt::WindowNoState);
    window.resize(mainWindowSize);

    std::vector<DisplayArea> displays;
    for (const QScreen* s : QGuiApplication::screens()) displays.push_back(areaOf(s));
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        window.move(centredPosition(displays, areaOf(primary), QCursor::pos(), window.size()));

    window.setMinimumSize(mainWindowMinimumSize);
    window.setWindowTitle(QStringLiteral("VELTO CAPTURE"));
}

}  // namespace velto
