#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace velto {

constexpr QSize mainWindowSize(1180, 760);
constexpr QSize mainWindowMinimumSize(760, 520);

struct DisplayArea {
    QRect full;       // logical pixels
    QRect available;  // the visible (work) area; empty when unknown
};

// The main window's first rectangle: the preferred size, shrunk to the visible area where that is
// smaller (so that its title bar stays on the screen), centred in the visible area of the first
// display that holds the pointer, or of the primary display when none does. Logical pixels.
QRect startRect(const std::vector<DisplayArea>& displays, const DisplayArea& primary,
                QPoint pointer, QSize preferred);

// Gives the main window its shape before it is first shown: no native title bar, a normal state,
// the start size fitted to the screen, centred under the pointer, its minimum size (no larger than
// that) and title.
void prepareMainWindow(QWidget& window);

}  // namespace velto
