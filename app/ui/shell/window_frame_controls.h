#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

class QWidget;
class QWindow;

namespace velto {

// Moving and resizing of the frameless main window through the window manager, so that snapping,
// work-area limits and multi-monitor moves behave as with a native frame.
//
// - Drag area: pressing and moving past the platform's drag distance starts a system move (the
//   short wait lets a double click arrive); a double click maximises or restores the window.
// - Edges: a band of bandWidth logical pixels along each edge and corner of the window shows the
//   resize cursor, and a press there starts a system resize. The band works only while `column`
//   is visible (the home and editor pages) and the window is not maximised, so it never reaches
//   over the selection overlay or the record bar.
//
// Give it the column that holds the title bar and the pages, and the title bar's drag area; it
// lives as long as the column. Positions are logical pixels of the window.
class WindowFrameControls : public QObject {
    Q_OBJECT
public:
    static constexpr int bandWidth = 6;

    WindowFrameControls(QWidget* column, QWidget* dragArea);

    // The edges whose band holds pos, in a window of the given size; none inside the band.
    static Qt::Edges edgesAt(QPoint pos, QSize size, int band = bandWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The window manager's part; tests stand in for it.
    virtual bool startMove(QWindow& window);
    virtual bool startResize(QWindow& window, Qt::Edges edges);

private:
    bool filterDragArea(QEvent* event);
    bool filterWindow(QEvent* event);
    void watchWindow();
    bool resizable() const;
    void showEdgeCursor(Qt::Edges edges, QPoint pos);

    QPointer<QWidget> column_;
    QPointer<QWidget> dragArea_;
    QPointer<QWindow> window_;
    std::optional<QPoint> pressAt_;  // global position of a press on the drag area
    bool edgeCursor_ = false;
};

}  // namespace velto
