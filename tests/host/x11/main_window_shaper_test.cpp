// The main window's shapes under a real X server and window manager.
#include "main_window_shaper.h"
#include "xcb_display.h"

#include "support/wait_for.h"
#include "tests/host/x11/x11_test_support.h"

#include <QApplication>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QTest::qWait(10);
    return done();
}

// Where the X server really has the client window, in root coordinates.
QRect serverGeometry(const XcbDisplay& d, xcb_window_t w) {
    xcb_connection_t* c = d.connection();
    XcbReply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, d.root(), 0, 0), nullptr));
    if (!g || !t) return {};
    return {t->dst_x, t->dst_y, g->width, g->height};
}

QString debugRect(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Shaper : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << "needs an X server";
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setMinimumSize(400, 300);
        window.setGeometry(normal);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void roundTrip() {
        velto::test::waitFor(shaper.hide());
        EXPECT_FALSE(window.isVisible());
        shaper.cover({0, 0, 1920, 1080}, true);
        QWidget& cover = shaper.coveringWindow();
        ASSERT_TRUE(waitUntil([&] {
            return serverGeometry(display, nativeId(cover)) == QRect(0, 0, 1920, 1080);
        })) << "covers the monitor, is "
            << qPrintable(debugRect(serverGeometry(display, nativeId(cover))));
        EXPECT_TRUE(cover.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        shaper.cover({100, 1000, 300, 40}, false);
        ASSERT_TRUE(waitUntil([&] {
            return serverGeometry(display, nativeId(window)) == QRect(100, 1000, 300, 40);
        })) << "a second cover takes the new rectangle, below the minimum size";
        shaper.uncover(true);
        EXPECT_TRUE(waitUntil([&] { return window.isVisible(); }));
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window.minimumSize(), QSize(400, 300));
    }

    XcbDisplay display;
    QWidget window;
    MainWindowShaper shaper{window, display};
    const QRect normal{200, 150, 800, 600};
};

TEST_F(Shaper, NormalWindowComesBackInPlace) {
    roundTrip();
    EXPECT_TRUE(waitUntil([&] { return serverGeometry(display, nativeId(window)) == normal; }))
        << serverGeometry(display, nativeId(window)).x();
    EXPECT_FALSE(shaper.covering());
}

// A cover made ahead for a monitor stays off the screen with a backing store of the monitor's size
// already, and is the window the cover then shows; a rectangle that is not a whole monitor
// prepares nothing.
TEST_F(Shaper, APreparedCoverWaitsHiddenWithItsStoreAndIsTheOneShown) {
    const auto others = [&] {
        QList<QWidget*> found = QApplication::topLevelWidgets();
        found.removeAll(&window);
        return found;
    };
    shaper.prepareCover({100, 1000, 300, 40});
    EXPECT_TRUE(others().isEmpty());

    shaper.prepareCover({0, 0, 1920, 1080});
    ASSERT_EQ(others().size(), 1);
    QWidget* prepared = others().front();
    EXPECT_FALSE(prepared->isVisible());
    ASSERT_TRUE(prepared->backingStore());
    EXPECT_EQ(prepared->backingStore()->size(), QSize(1920, 1080));

    velto::test::waitFor(shaper.hide());
    shaper.cover({0, 0, 1920, 1080}, true);
    EXPECT_EQ(&shaper.coveringWindow(), prepared);
    EXPECT_TRUE(waitUntil(
        [&] { return serverGeometry(display, nativeId(*prepared)) == QRect(0, 0, 1920, 1080); }));
    shaper.uncover(true);
    EXPECT_FALSE(prepared->isVisible());
}

TEST_F(Shaper, MaximisedWindowComesBackMaximised) {
    window.showMaximized();
    ASSERT_TRUE(waitUntil([&] { return window.isMaximized(); }));
    roundTrip();
    EXPECT_TRUE(waitUntil([&] { return window.isMaximized(); }));
    window.showNormal();
    EXPECT_TRUE(waitUntil([&] { return window.geometry() == normal; })) << "keeps its normal place";
}

TEST_F(Shaper, MinimisedWindowComesBackRestored) {
    window.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window.isMinimized(); }));
    roundTrip();
    EXPECT_TRUE(waitUntil([&] { return !window.isMinimized() && window.isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return serverGeometry(display, nativeId(window)) == normal; }));
}

TEST_F(Shaper, UncoverWithoutShowKeepsTheWindowHidden) {
    velto::test::waitFor(shaper.hide());
    shaper.cover({0, 0, 640, 480}, true);
    shaper.uncover(false);
    QTest::qWait(100);
    EXPECT_FALSE(window.isVisible());
    shaper.uncover(true);
    EXPECT_TRUE(waitUntil([&] { return window.isVisible(); })) << "no saved state: just shown";
    EXPECT_TRUE(waitUntil([&] { return serverGeometry(display, nativeId(window)) == normal; }))
        << "in its old place";
}

// A whole monitor is covered by a window of its own that keeps its size, and so its backing
// store, from one cover to the next; it shows the main window's content meanwhile, which comes
// back when the cover ends, also through the record bar's rectangle.
TEST_F(Shaper, MonitorCoverIsKeptAndLendsTheContent) {
    auto* layout = new QVBoxLayout(&window);
    auto* content = new QWidget;
    layout->addWidget(content);
    QWidget* first = nullptr;
    for (const QRect& after : {QRect(), QRect(100, 1000, 300, 40)}) {
        velto::test::waitFor(shaper.hide());
        shaper.cover({0, 0, 1920, 1080}, true);
        QWidget& cover = shaper.coveringWindow();
        ASSERT_NE(&cover, &window);
        if (!first) first = &cover;
        EXPECT_EQ(&cover, first) << "the same cover again";
        EXPECT_EQ(content->window(), &cover);
        EXPECT_FALSE(window.isVisible()) << "the main window stays off the screen";
        ASSERT_TRUE(waitUntil(
            [&] { return serverGeometry(display, nativeId(cover)) == QRect(0, 0, 1920, 1080); }));
        if (after.isValid()) {
            shaper.cover(after, false);
            EXPECT_TRUE(waitUntil([&] {
                return serverGeometry(display, nativeId(window)) == after;
            })) << "the bar is the main window";
        }
        shaper.uncover(true);
        EXPECT_FALSE(cover.isVisible());
        EXPECT_EQ(content->window(), &window);
        EXPECT_TRUE(content->isVisible());
        EXPECT_EQ(cover.size(), QSize(1920, 1080)) << "the cover keeps its size hidden";
    }
}

// A program ending while it covers a monitor still has its content: the cover never takes it
// along when it goes.
TEST(ShaperEnd, ContentOutlivesTheCoverItWasLentTo) {
    XcbDisplay display;
    ASSERT_TRUE(display.ok()) << "needs an X server";
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QPointer<QWidget> content = new QWidget;
    layout->addWidget(content);
    {
        MainWindowShaper shaper{window, display};
        shaper.cover({0, 0, 1920, 1080}, true);
        ASSERT_NE(content->window(), &window);
    }
    ASSERT_TRUE(content);
    EXPECT_EQ(content->window(), &window);
}

// Polling a window that has no native window any more answers errors, which must not pile up.
TEST(ShaperErrors, PollingAVanishedWindowLeavesNoErrors) {
    XcbDisplay display;
    ASSERT_TRUE(display.ok()) << "needs an X server";
    QWidget window;
    MainWindowShaper shaper{window, display};
    velto::test::waitFor(shaper.hide());
    EXPECT_EQ(velto::host::test::countEvents(display, 0), 0);
}

}  // namespace
}  // namespace velto::host
