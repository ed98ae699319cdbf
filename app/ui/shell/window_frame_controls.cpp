/*
 * Moves and resizes a frameless window by filtering events, so the widgets themselves need no code
 * for it. Three objects are watched: the drag area for presses and drags, the native window for
 * the edge band, and the column for its Show event, when the native window may be new. The window
 * filter runs before the drag area's, so a press that starts a resize over the title bar is eaten
 * there and does not also arm a move. Both paths hand the drag over to the window manager.
 */
#include "window_frame_controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace velto {
namespace {

// Expects at least one edge: an empty set would fall through to the vertical cursor. Corners are
// tested first, because a single-edge test would also match them; top with right gives
// SizeBDiagCursor.
Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace

WindowFrameControls::WindowFrameControls(QWidget* column, QWidget* dragArea)
    : QObject(column), column_(column), dragArea_(dragArea) {
    column->installEventFilter(this);
    dragArea->installEventFilter(this);
    watchWindow();
}

// With a band of 6 in an 800 x 600 window, x from 0 to 5 is left and x from 794 to 799 is right.
// The sides are tested independently, so (797, 3) gives right and top, a corner.
Qt::Edges WindowFrameControls::edgesAt(QPoint pos, QSize size, int band) {
    Qt::Edges edges;
    if (pos.x() < band) edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - band) edges |= Qt::RightEdge;
    if (pos.y() < band) edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - band) edges |= Qt::BottomEdge;
    return edges;
}

// The window's events come before any widget's, so the band works over every child.
void WindowFrameControls::watchWindow() {
    // The handle is null until the top-level widget has a native window, so the constructor's call
    // may find nothing; the column's Show event tries again.
    QWindow* handle = column_ ? column_->window()->windowHandle() : nullptr;
    if (handle == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = handle;
    if (window_) window_->installEventFilter(this);
}

bool WindowFrameControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == column_ && event->type() == QEvent::Show) watchWindow();
    if (watched == dragArea_) return filterDragArea(event);
    if (watched == window_) return filterWindow(event);
    return QObject::eventFilter(watched, event);
}

bool WindowFrameControls::startMove(QWindow& window) {
    return window.startSystemMove();
}

bool WindowFrameControls::startResize(QWindow& window, Qt::Edges edges) {
    return window.startSystemResize(edges);
}

bool WindowFrameControls::filterDragArea(QEvent* event) {
    QWidget* top = dragArea_->window();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) pressAt_ = mouse->globalPosition().toPoint();
            // Not eaten: the drag area still gets its press, which may yet turn out to be a click.
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressAt_ || !(mouse->buttons() & Qt::LeftButton)) return false;
            const QPoint moved = mouse->globalPosition().toPoint() - *pressAt_;
            // With a drag distance of 10, a pointer moved by (6, 4) since the press has gone 6 + 4
            // = 10 and starts the move; (6, 3) does not.
            if (moved.manhattanLength() < QApplication::startDragDistance()) return false;
            // Forgotten before the system move, since the window manager may keep the release to
            // itself; further moves of this drag then cannot start another one.
            pressAt_.reset();
            // The window manager keeps the pointer where it finds it on the window: moved by the
            // distance already travelled first, the window stays under the pointer instead of
            // trailing it by that distance for the whole drag.
            if (!top->isMaximized() && !top->isFullScreen()) top->move(top->pos() + moved);
            if (QWindow* handle = top->windowHandle()) startMove(*handle);
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressAt_.reset();
            return false;
        case QEvent::MouseButtonDblClick:
            // Without this, a slight movement before the second release could drag the window just
            // maximised or restored.
            pressAt_.reset();
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            if (top->isMaximized())
                top->showNormal();
            else
                top->showMaximized();
            return true;
        default:
            return false;
    }
}

bool WindowFrameControls::resizable() const {
    return column_ && column_->isVisible() && window_ &&
           !(window_->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool WindowFrameControls::filterWindow(QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress) {
        if (type == QEvent::Leave && edgeCursor_) showEdgeCursor({}, {});
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    // A move counts only with no button down, so a drag begun in a widget can cross the band
    // undisturbed. A press counts only when the left button is the sole one held.
    const Qt::Edges edges =
        resizable() &&
                mouse->buttons() == (type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton)
            ? edgesAt(pos, window_->size())
            : Qt::Edges();
    if (type == QEvent::MouseMove) {
        showEdgeCursor(edges, pos);
        // Eaten inside the band, so the widget beneath does not react to a pointer that is there
        // to resize.
        return bool(edges);
    }
    if (!edges) return false;
    startResize(*window_, edges);
    return true;
}

// Over the band the window shows a resize cursor; off it, the cursor of the widget beneath.
void WindowFrameControls::showEdgeCursor(Qt::Edges edges, QPoint pos) {
    if (edges) {
        window_->setCursor(cursorFor(edges));
        edgeCursor_ = true;
        return;
    }
    // Only a cursor set by the band is undone; on ordinary moves the window's cursor is left
    // alone.
    if (!edgeCursor_) return;
    edgeCursor_ = false;
    QWidget* top = column_ ? column_->window() : nullptr;
    QWidget* under = top ? top->childAt(pos) : nullptr;
    if (under)
        window_->setCursor(under->cursor());
    else
        window_->unsetCursor();
}

}  // namespace velto
