// The main window's covering shapes on two side-by-side monitors whose scales may differ. The
// monitors and their scales must exist before the toolkit starts, so this test has its own main;
// VELTO_TEST_SECOND_SCALE gives the scale of the right-hand monitor (1 unless set).
#include "main_window_shaper.h"
#include "xcb_display.h"

#include "support/wait_for.h"
#include "tests/host/x11/x11_test_support.h"
#include "tests/host/x11/x_test_scene.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace velto::host {
namespace {

constexpr QRect leftMonitor{0, 0, 960, 1080};
constexpr QRect rightMonitor{960, 0, 960, 1080};

// Where the X server has the client window, in root coordinates.
QRect serverGeometry(const XcbDisplay& d, xcb_window_t w) {
    xcb_connection_t* c = d.connection();
    XcbReply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, d.root(), 0, 0), nullptr));
    if (!g || !t) return {};
    return {t->dst_x, t->dst_y, g->width, g->height};
}

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// A window the user moves by pressing anywhere in it, as the record bar does.
class DragArea : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { windowHandle()->startSystemMove(); }
};

class MixedDpi : public ::testing::TestWithParam<QPoint> {
protected:
    // The window on the screen: the monitor's own cover while one is covered, else this one.
    QRect onServer() const { return serverGeometry(display, nativeId(shaper.coveringWindow())); }
    // Shows the test window, frameless and 400 × 300, at the test's position.
    bool showAtParam() {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(400, 300);
        window.move(GetParam());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Waits until the window is at `expected` on the server; describes where it is otherwise.
    ::testing::AssertionResult reaches(const QRect& expected) {
        if (test::waitUntil([&] { return onServer() == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "at " << text(onServer()) << " instead of " << text(expected);
    }

    XcbDisplay display;
    DragArea window;
    MainWindowShaper shaper{window, display};
};

// A screenshot's shapes from a window on either monitor: the overlay exactly over the monitor
// under the pointer, then the record bar's rectangle, then the window back where it was.
TEST_P(MixedDpi, CoversExactlyAndComesBackInPlace) {
    ASSERT_TRUE(display.ok()) << "needs an X server";
    ASSERT_TRUE(showAtParam());
    const QRect home = GetParam().x() < rightMonitor.x() ? leftMonitor : rightMonitor;
    ASSERT_TRUE(test::waitUntil([&] { return home.contains(onServer().topLeft()); }))
        << text(onServer());
    const QRect before = onServer();

    for (const QRect& monitor : {rightMonitor, leftMonitor}) {
        velto::test::waitFor(shaper.hide());
        shaper.cover(monitor, true);
        EXPECT_TRUE(reaches(monitor)) << "overlay over " << text(monitor);
        const QRect bar(monitor.x() + 100, monitor.bottom() - 80, 300, 40);
        shaper.cover(bar, false);
        EXPECT_TRUE(reaches(bar)) << "record bar";
        shaper.uncover(true);
        EXPECT_TRUE(reaches(before)) << "back in place from " << text(monitor);
    }
}

// The record bar is placed once; where the user then drops it, on either monitor, it stays,
// whether the window manager moved it or the toolkit did.
TEST_P(MixedDpi, BarMovedToTheOtherMonitorStaysWhereDropped) {
    ASSERT_TRUE(display.ok()) << "needs an X server";
    ASSERT_TRUE(showAtParam());
    const QRect bar(leftMonitor.x() + 330, 10, 300, 56);
    velto::test::waitFor(shaper.hide());
    shaper.cover(bar, false);
    ASSERT_TRUE(reaches(bar));

    const QPoint grip = bar.center();
    const QPoint drop = grip + QPoint(rightMonitor.x(), 300);
    // Synthetic input can outrun a busy server: a drag that never started is tried again.
    for (int attempt = 0; attempt < 3 && !rightMonitor.contains(onServer().topLeft()); ++attempt) {
        ASSERT_TRUE(
            test::xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y())}));
        ASSERT_TRUE(test::xdotool({"mousedown", "1"}));
        test::spinEventLoop(100);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = grip + (drop - grip) * step / 4;
            test::xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
            test::spinEventLoop(60);
        }
        test::xdotool({"mouseup", "1"});
        test::waitUntil([&] { return rightMonitor.contains(onServer().topLeft()); }, 2000);
    }
    test::spinEventLoop(500);
    EXPECT_TRUE(rightMonitor.contains(onServer().topLeft()))
        << "dragged bar at " << text(onServer());

    // Back on the first monitor by the toolkit, as the bar does without a window manager.
    window.move(leftMonitor.topLeft() + QPoint(100, 200));
    test::spinEventLoop(500);
    EXPECT_TRUE(leftMonitor.contains(onServer().topLeft())) << "moved bar at " << text(onServer());
    EXPECT_NE(onServer().topLeft(), bar.topLeft());

    shaper.uncover(true);
}

INSTANTIATE_TEST_SUITE_P(FromEitherMonitor, MixedDpi,
                         ::testing::Values(QPoint(100, 120), QPoint(1100, 150)));

}  // namespace
}  // namespace velto::host

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto scene = std::make_unique<velto::host::test::XTestScene>();
    if (!scene->problem().empty()) {
        std::fprintf(stderr, "needs an X server with a window manager: %s\n",
                     scene->problem().c_str());
        return 1;
    }
    const auto rect = [](const QRect& r) {
        return velto::host::DesktopRect{r.x(), r.y(), r.width(), r.height()};
    };
    scene->addMonitor("VELTO-A", rect(velto::host::leftMonitor), true);
    scene->addMonitor("VELTO-B", rect(velto::host::rightMonitor), false);
    const QByteArray second = qgetenv("VELTO_TEST_SECOND_SCALE");
    qputenv("QT_SCREEN_SCALE_FACTORS", "VELTO-A=1;VELTO-B=" + (second.isEmpty() ? "1" : second));
    int result = 0;
    {
        QApplication app(argc, argv);
        for (const QScreen* s : QGuiApplication::screens())
            std::fprintf(stderr, "screen %s %d,%d %dx%d ratio %.2f\n", qPrintable(s->name()),
                         s->geometry().x(), s->geometry().y(), s->geometry().width(),
                         s->geometry().height(), s->devicePixelRatio());
        result = RUN_ALL_TESTS();
    }
    return result;
}
