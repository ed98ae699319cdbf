// Moving and resizing the frameless window: which presses reach the window manager, on the
// offscreen platform with the window manager's part recorded.
#include "ui/shell/window_frame_controls.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Replaces the two calls that hand a move or a resize to the window manager with records of them,
// so the tests can check which presses lead there. Both return true, as if the request had been
// accepted. FrameTest sets this over a real window, column and drag area, while the edge
// arithmetic is tested without a window.
class RecordingControls : public WindowFrameControls {
public:
    using WindowFrameControls::WindowFrameControls;
    int moves = 0;
    QWidget* top = nullptr;
    QPoint windowAtMove;  // where top was when the system move started
    QList<Qt::Edges> resizes;

protected:
    bool startMove(QWindow&) override {
        ++moves;
        // Read during the call, because the position at this very moment is what matters; top
        // stays null unless a test sets it.
        if (top) windowAtMove = top->pos();
        return true;
    }
    bool startResize(QWindow&, Qt::Edges edges) override {
        resizes << edges;
        return true;
    }
};

// The band is 6 pixels deep: in a width of 1000, x from 0 to 5 is the left edge and x from 994 to
// 999 the right. A corner is where two bands meet: at (998, 3), 998 is past 993 and 3 is below 6,
// giving right and top.
TEST(WindowFrameControlsTest, EdgesOfTheBandAndTheCorners) {
    const QSize size(1000, 600);
    const struct {
        QPoint pos;
        Qt::Edges edges;
    } cases[] = {
        {{500, 300}, {}},
        {{0, 300}, Qt::LeftEdge},
        {{5, 300}, Qt::LeftEdge},
        {{6, 300}, {}},
        {{994, 300}, Qt::RightEdge},
        {{993, 300}, {}},
        {{500, 0}, Qt::TopEdge},
        {{500, 599}, Qt::BottomEdge},
        {{2, 2}, Qt::LeftEdge | Qt::TopEdge},
        {{999, 599}, Qt::RightEdge | Qt::BottomEdge},
        {{998, 3}, Qt::RightEdge | Qt::TopEdge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFrameControls::edgesAt(c.pos, size), c.edges)
            << c.pos.x() << "," << c.pos.y();
}

class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the column fills the window, so the positions in the tests count alike
        // for both.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(column);
        auto* inner = new QVBoxLayout(column);
        inner->setContentsMargins(0, 0, 0, 0);
        dragArea->setFixedHeight(40);
        inner->addWidget(dragArea);
        inner->addStretch(1);
        controls = new RecordingControls(column, dragArea);
        controls->top = &window;
        window.resize(1000, 600);
        window.show();
        // The window must be shown before handle() is used, as windowHandle() is null until the
        // native window exists.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWindow* handle() { return window.windowHandle(); }
    void pressAt(QPoint pos) {
        // Sent to the QWindow, not to a widget, so the press takes the route of a platform event.
        // The release keeps no button held for the next press.
        QTest::mousePress(handle(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, pos);
    }

    QWidget window;
    // Uses window as its parent, and dragArea uses column, so these three must stay declared in
    // this order.
    QWidget* column = new QWidget(&window);
    QWidget* dragArea = new QWidget(column);
    RecordingControls* controls;
};

TEST_F(FrameTest, PressOnTheBandResizesOnlyWhileTheColumnShowsAndTheWindowIsNotMaximised) {
    pressAt({2, 300});
    pressAt({999, 599});
    // Well inside the window: the list below has two entries, so this press added none.
    pressAt({500, 300});
    EXPECT_EQ(controls->resizes, (QList<Qt::Edges>{Qt::LeftEdge, Qt::RightEdge | Qt::BottomEdge}));

    QTest::mouseMove(handle(), {2, 300});
    EXPECT_EQ(handle()->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(handle(), {500, 300});
    EXPECT_EQ(handle()->cursor().shape(), Qt::ArrowCursor);

    controls->resizes.clear();
    column->hide();  // the overlay or the record bar is shown instead
    pressAt({2, 300});
    // Shown again first, so that only the maximised state can hold back the next press.
    column->show();
    window.showMaximized();
    pressAt({2, 300});
    EXPECT_TRUE(controls->resizes.isEmpty());
}

TEST_F(FrameTest, DragAreaMovesPastTheDragDistanceAndADoubleClickMaximisesAndRestores) {
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(dragArea, Qt::LeftButton, {}, {300, 20});
    // One pixel short of the drag distance. With a distance of 10 the pointer goes to 309, 312 and
    // 319: the first is too near, the second starts the move and the third must not start another.
    QTest::mouseMove(dragArea, {300 + distance - 1, 20});
    EXPECT_EQ(controls->moves, 0);
    QTest::mouseMove(dragArea, {300 + distance + 2, 20});
    QTest::mouseMove(dragArea, {300 + distance + 9, 20});
    EXPECT_EQ(controls->moves, 1);
    QTest::mouseRelease(dragArea, Qt::LeftButton, {}, {300, 20});

    QTest::mouseDClick(dragArea, Qt::LeftButton, {}, {300, 20});
    EXPECT_TRUE(window.isMaximized());
    QTest::mousePress(dragArea, Qt::LeftButton, {}, {300, 20});
    QTest::mouseMove(dragArea, {300 + distance + 9, 20});
    QTest::mouseRelease(dragArea, Qt::LeftButton, {}, {300, 20});
    EXPECT_TRUE(window.isMaximized()) << "a maximised window is left where it is";
    QTest::mouseDClick(dragArea, Qt::LeftButton, {}, {300, 20});
    EXPECT_FALSE(window.isMaximized());
    // The second move comes from the drag over the maximised window: it was requested too, though
    // the window stayed maximised.
    EXPECT_EQ(controls->moves, 2);
}

// Fault mended: the system move starts where the pointer is, so the window is first moved by the
// distance the pointer travelled to start it; otherwise it trails the pointer by that much.
TEST_F(FrameTest, TheWindowIsUnderThePointerWhenTheSystemMoveStarts) {
    const QPoint start = window.pos();
    const int distance = QApplication::startDragDistance();
    // Past the drag distance in a single event, with a small vertical part so both axes are
    // checked: a distance of 10 gives (13, 2), and the window must already be that far from start
    // when startMove is called.
    const QPoint travel(distance + 3, 2);
    QTest::mousePress(dragArea, Qt::LeftButton, {}, {300, 20});
    QTest::mouseMove(dragArea, QPoint(300, 20) + travel);
    QTest::mouseRelease(dragArea, Qt::LeftButton, {}, QPoint(300, 20) + travel);
    ASSERT_EQ(controls->moves, 1);
    EXPECT_EQ(controls->windowAtMove, start + travel);
}

}  // namespace
}  // namespace velto
