/*
 * Chooses the main window's first rectangle and applies it. The choice is a pure function of
 * display rectangles and a pointer position, while prepareMainWindow gathers those from Qt and
 * sets the window's flags, size and position.
 */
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

QRect startRect(const std::vector<DisplayArea>& displays, const DisplayArea& primary,
                QPoint pointer, QSize preferred) {
    // Stays the target when no display holds the pointer.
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
    // In a visible area of 1920 × 1040 the preferred 1180 × 760 fits and lands 370 from the left
    // and 140 from the top; in one of 1024 × 728 the window fills the area at offset 0.
    const QSize size = preferred.boundedTo(area.size());
    return QRect(area.topLeft() +
                     QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

void prepareMainWindow(QWidget& window) {
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.setWindowState(Qt::WindowNoState);
    // Without a primary screen the window keeps this default size at the origin.
    QRect start(QPoint(), mainWindowSize);
    std::vector<DisplayArea> displays;
    for (const QScreen* s : QGuiApplication::screens()) displays.push_back(areaOf(s));
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        start = startRect(displays, areaOf(primary), QCursor::pos(), mainWindowSize);
    // The minimum must not exceed the start size, or Qt would enlarge the window again in the
    // resize below.
    window.setMinimumSize(mainWindowMinimumSize.boundedTo(start.size()));
    window.resize(start.size());
    window.move(start.topLeft());
    window.setWindowTitle(QStringLiteral("VELTO CAPTURE"));
}

}  // namespace velto
