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

// Top-left for a window of the given size, centred in the visible area of the first display
// that holds the pointer, or of the primary display when none does. Logical pixels.
QPoint centredPosition(const std::vector<DisplayArea>& displays, const DisplayArea& primary,
                       QPoint pointer, QSize window);

// Gives the main window its shape before it is first shown: no native title bar, a normal state,
// the start size, centred under the pointer, its minimum size and title.
void prepareMainWindow(QWidget& window);

}  // namespace velto
