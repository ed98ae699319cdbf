// The frameless window under a real window manager (Xvfb + openbox): the title bar's drag area
// moves it, a double click maximises it to the work area and restores it, the right edge widens
// it, and the caption buttons follow a maximise made by the window manager. Pointer input comes
// from xdotool (XTEST) while this process keeps its event loop running.
#include "ui/shell/window_frame_controls.h"

#include "app/ui/ui_test_settings.h"
#include "ui/title_bar/accent_menu.h"
#include "ui/title_bar/accent_swatches.h"
#include "ui/title_bar/title_bar.h"
#include "ui/title_bar/window_buttons.h"
#include "ui/widgets/chip.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Runs a tool while this process goes on answering the X server.
bool tool(const QString& program, const QStringList& args) {
    // Polling the process state runs the event loop, whereas a blocking waitForFinished would
    // leave X events unanswered while the tool acts on this window. A tool still running after 10
    // s is killed and reaped before p goes out of scope, and counts as a failure.
    QProcess p;
    p.start(program, args);
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // The tool can exit before its effects arrive here, so the loop runs a little longer to take
    // in the events it caused.
    QTest::qWait(150);
    return p.exitCode() == 0;
}

bool xdo(const QStringList& args) {
    return tool("xdotool", args);
}

QString point(QPoint p) {
    return QString::number(p.x()) + ' ' + QString::number(p.y());
}

// Puts a title bar at the top of a bare window and hands its drag area to WindowFrameControls. The
// window is declared first because the initialisers of column and bar use it as parent or
// ancestor; it also owns both and deletes them with itself.
class WindowFrameX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no tool is started on another
        // platform.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager";
        test::isolatedSettings().update({.lang = "en"});
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setWindowTitle("frame test");
        window.setMinimumSize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(column);
        auto* inner = new QVBoxLayout(column);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(bar);
        inner->addStretch(1);
        new WindowFrameControls(column, bar->dragArea());
        // Leaves room for what the tests do: moved by 120, 80 and widened by 100, the window
        // reaches x 1220 and y 730, which the screen has to hold.
        window.setGeometry(200, 150, 800, 500);
        window.show();
        // Exposure comes before activation, as only a mapped window can take the focus. If either
        // wait fails, the test body doesn't run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::qWait(200);
    }
    // Worked out anew on each call, since the drag area moves with the window; a point kept from
    // before a move or a maximise may miss it.
    QPoint dragPoint() const {
        return bar->dragArea()->mapToGlobal(bar->dragArea()->rect().center());
    }
    QRect frame() const { return window.frameGeometry(); }

    QWidget window;
    QWidget* column = new QWidget(&window);
    TitleBar* bar = new TitleBar(column);
};

// The tolerance covers pixels lost while the move or resize starts: if the first step of 10 is
// lost, 110 instead of 120 still passes, while 107 fails.
bool near(int a, int b, int tolerance = 12) {
    return std::abs(a - b) <= tolerance;
}

TEST_F(WindowFrameX11Test, DragMovesDoubleClickMaximisesAndTheEdgeResizes) {
    const QRect before = frame();
    const QPoint start = dragPoint();
    ASSERT_TRUE(xdo({"mousemove", QString::number(start.x()), QString::number(start.y())}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    // The steps are offsets from the press point, not from one another, so the pointer ends 120
    // right and 80 down, the distances expected below. Several motions in a row make it a drag
    // rather than a jump.
    for (const QPoint step : {QPoint(10, 5), QPoint(40, 20), QPoint(90, 60), QPoint(120, 80)}) {
        const QPoint at = start + step;
        ASSERT_TRUE(xdo({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    }
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    // This is already true after the first small movement, so the further 200 ms let the last one
    // arrive before the distance is measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().topLeft() != before.topLeft(); }, 3000));
    QTest::qWait(200);
    EXPECT_TRUE(near(frame().x() - before.x(), 120))
        << point(frame().topLeft() - before.topLeft()).toStdString();
    EXPECT_TRUE(near(frame().y() - before.y(), 80))
        << point(frame().topLeft() - before.topLeft()).toStdString();
    EXPECT_EQ(frame().size(), before.size());

    // The base for the rest of the test: restoring has to come back to this place, not the initial
    // one, and the widening is measured from it.
    const QRect moved = frame();
    const QPoint title = dragPoint();
    ASSERT_TRUE(xdo({"mousemove", QString::number(title.x()), QString::number(title.y())}));
    ASSERT_TRUE(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    // The maximised state and the new geometry can arrive separately, so each has its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 3000));
    const QRect work = window.screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame() == work; }, 3000))
        << point(frame().topLeft()).toStdString() << " " << frame().width() << "x"
        << frame().height();
    EXPECT_EQ(bar->windowButtons()->maximizeButton()->glyph(), Caption::Glyph::restore);

    // The maximised title bar lies elsewhere, so the point is taken again.
    const QPoint again = dragPoint();
    ASSERT_TRUE(xdo({"mousemove", QString::number(again.x()), QString::number(again.y())}));
    ASSERT_TRUE(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized() && frame() == moved; }, 3000));

    // The right edge, half way down: a drag of 100 px widens the window by as much.
    const QPoint edge(frame().right() - 2, frame().center().y());
    // QRect::right() is the last column inside, so the press lands two pixels in from it. The
    // vertical middle keeps clear of the corners, where the height could change too.
    ASSERT_TRUE(xdo({"mousemove", QString::number(edge.x()), QString::number(edge.y())}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    for (const int dx : {20, 60, 100}) {
        ASSERT_TRUE(xdo({"mousemove", QString::number(edge.x() + dx), QString::number(edge.y())}));
    }
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    // As with the move, the first widening ends this wait and the pause lets the last one in. The
    // left edge, the top and the height must then be unchanged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().width() > moved.width(); }, 3000));
    QTest::qWait(200);
    EXPECT_TRUE(near(frame().width() - moved.width(), 100)) << frame().width();
    EXPECT_EQ(frame().topLeft(), moved.topLeft());
    EXPECT_EQ(frame().height(), moved.height());
}

TEST_F(WindowFrameX11Test, CaptionFollowsAMaximiseMadeByTheWindowManager) {
    // With -i, wmctrl takes this number as the window itself instead of searching by title.
    const QString id = QString::number(window.windowHandle()->winId());
    Caption* middle = bar->windowButtons()->maximizeButton();
    // Both directions are asked for, since a window stretched in only one is not maximised. The
    // request bypasses the caption button, whose glyph and label must follow the window's state
    // alone.
    ASSERT_TRUE(tool("wmctrl", {"-i", "-r", id, "-b", "add,maximized_vert,maximized_horz"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return middle->glyph() == Caption::Glyph::restore; }, 3000));
    EXPECT_EQ(middle->label(), "Restore");
    ASSERT_TRUE(tool("wmctrl", {"-i", "-r", id, "-b", "remove,maximized_vert,maximized_horz"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return middle->glyph() == Caption::Glyph::maximize; }, 3000));
    EXPECT_EQ(middle->label(), "Maximize");
}

// A real popup: a press outside closes it and is replayed to what lies beneath, except on the
// chip that opened it, which would otherwise open it again at once.
TEST_F(WindowFrameX11Test, AccentMenuStaysOpenOnAPickAndItsChipClosesIt) {
    // Starts from another accent, so that "teal" further down can only come from the pick.
    test::isolatedSettings().update({.accent = "caramel"});
    auto* chip = bar->findChild<Chip*>("accent");
    const QPoint chipAt = chip->mapToGlobal(chip->rect().center());
    const auto clickAt = [](QPoint p) {
        return xdo({"mousemove", QString::number(p.x()), QString::number(p.y())}) &&
               xdo({"click", "1"});
    };
    ASSERT_TRUE(clickAt(chipAt));
    AccentMenu* menu = bar->accentMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
    AccentSwatches* swatches = menu->swatches();
    ASSERT_TRUE(clickAt(swatches->mapToGlobal(swatches->swatchRect(2).center())));
    ASSERT_TRUE(QTest::qWaitFor([] { return Settings::instance().accent() == "teal"; }, 3000));
    EXPECT_TRUE(menu->isVisible());
    ASSERT_TRUE(clickAt(chipAt));
    // A fixed pause instead of a wait for the menu to hide: such a wait would also succeed in the
    // moment between a close and an unwanted reopening.
    QTest::qWait(400);
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace velto
