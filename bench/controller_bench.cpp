// The screenshot flow as the user sees it, on the current X display: from the hotkey to the
// selection overlay on screen (without the fixed wait after hiding the window), and from
// confirming the whole monitor to the editor page on screen, with copy on and save on (or off
// with "--no-save"). Usage: controller_bench [runs] [--no-save].
// The host services and the app run in this process as in the program; the hotkey is sent
// where the host's hotkey grabber sends it. "On screen" is read from the screen itself by a
// second X connection on its own thread: the root is painted white, the overlay dims it, and
// the editor is back once the main window's title row shows the colour it had before the hotkey.
#include "create_platform.h"
#include "flows/capture_controller.h"
#include "flows/hotkey_table.h"
#include "flows/window_placement.h"
#include "host_window.h"
#include "messenger.h"
#include "native.h"
#include "native_bridge.h"
#include "platform_methods.h"
#include "services/library.h"
#include "settings/settings.h"
#include "ui/shell/shell.h"

#include <QApplication>
#include <QCoroTimer>
#include <QEventLoop>
#include <QLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Watches one screen pixel from its own X connection and notes when it first passes a test.
class PixelWatch {
public:
    PixelWatch() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~PixelWatch() {
        stop();
        xcb_disconnect(c_);
    }

    void paintRootWhite() {
        const uint32_t white = 0xFFFFFF;
        xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, &white);
        xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
        xcb_flush(c_);
    }
    void warpPointer(int x, int y) {
        xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, int16_t(x), int16_t(y));
        xcb_flush(c_);
    }

    void start(QPoint p, std::function<bool(QRgb)> test) {
        stop();
        done_ = false;
        running_ = true;
        thread_ = std::thread([this, p, test = std::move(test)] {
            while (running_) {
                if (test(pixel(p))) {
                    at_ = Clock::now();
                    done_ = true;
                    return;
                }
                // Leaves the X server and the cores to the program being measured.
                std::this_thread::sleep_for(500us);
            }
        });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    Clock::time_point at() const { return at_; }

    QRgb pixel(QPoint p) {
        auto* img = xcb_get_image_reply(c_,
                                        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                                      int16_t(p.x()), int16_t(p.y()), 1, 1, ~0u),
                                        nullptr);
        QRgb out = 0;
        if (img && xcb_get_image_data_length(img) >= 3) {
            const uint8_t* b = xcb_get_image_data(img);
            out = qRgb(b[2], b[1], b[0]);
        }
        free(img);
        return out;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    std::thread thread_;
    std::atomic<bool> running_{false}, done_{false};
    Clock::time_point at_;
};

bool dimmedWhite(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return r > 60 && r < 180 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
}

bool sameColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 &&
           std::abs(qBlue(a) - qBlue(b)) < 8;
}

struct Stats {
    std::vector<double> ms;
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("  %-48s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", what,
                    ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    }
};

// The controller's sleeps, timed, so that the fixed wait can be taken out of the figure.
QCoro::Task<> timedSleep(Ms* slept, std::chrono::milliseconds wait) {
    const auto begin = Clock::now();
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
    *slept += Clock::now() - begin;
}

// Runs the event loop until done holds. Unlike QTest::qWaitFor, which sleeps 10 ms between its
// checks, the loop keeps handling events as they come, so the waiting adds nothing to the flow.
bool spin(const std::function<bool()>& done, int timeoutMs = 10000) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    if (!done()) loop.exec();
    return done();
}

void pause(int ms) {
    spin([] { return false; }, ms);
}

// Notes when the main window is first exposed after `armed`, and when the paint that follows
// has been handed to the X server (the next turn of the event loop).
class ExposeWatch : public QObject {
public:
    void arm() { exposed = painted = {}; }
    Clock::time_point exposed, painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Expose && o->isWindowType() && exposed == Clock::time_point{} &&
            static_cast<QWindow*>(o)->isExposed())
            exposed = Clock::now();
        if (e->type() == QEvent::Paint && exposed != Clock::time_point{} &&
            painted == Clock::time_point{})
            QTimer::singleShot(0, this, [this] {
                if (painted == Clock::time_point{}) painted = Clock::now();
            });
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir data;
    qputenv("APPDATA", data.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "controller_bench: needs an X display\n");
        return 1;
    }
    using namespace velto;
    const bool save = !(argc > 2 && QByteArray(argv[2]) == "--no-save");
    Settings::instance().update(
        {.lang = "en", .mode = ShotMode::rect, .delay = 0, .autoCopy = true, .autoSave = save});
    Library::instance().setFolders({data.filePath("Pictures"), data.filePath("Videos")});

    auto [appEnd, hostEnd] = channel::Messenger::createPair();
    host::HostWindow window;
    host::NativeBridge bridge(*hostEnd);
    const auto platform = host::createPlatform(window);
    host::addPlatformMethods(bridge, *platform);
    channel::MethodChannel appChannel(*appEnd, QString::fromLatin1(Native::channelName));
    Native::attach(&appChannel);

    Ms slept{0};
    CaptureController controller(ControllerOptions{
        .sleep = [&slept](std::chrono::milliseconds w) { return timedSleep(&slept, w); }});
    auto* shell = new Shell(controller, &window);
    window.layout()->addWidget(shell);

    PixelWatch watch;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    watch.paintRootWhite();
    watch.warpPointer(screen.width() / 2, screen.height() / 2);
    prepareMainWindow(window);
    window.show();
    spin([&] { return window.isVisible(); });
    pause(500);
    const QRect normal = window.geometry();
    const QPoint underOverlay(screen.width() / 4, screen.height() * 3 / 4);
    const QPoint inTitleRow(normal.x() + normal.width() / 3, normal.y() + 10);
    const QRgb titleColour = watch.pixel(inTitleRow);
    if (sameColour(titleColour, qRgb(255, 255, 255)) || dimmedWhite(titleColour)) {
        std::fprintf(stderr, "controller_bench: the title row cannot be told from the root\n");
        return 1;
    }

    // Where the time to the overlay goes: up to the page being built (hide, wait, grab,
    // decode), to the overlay's first frame, and to the overlay on screen (cover, map, paint).
    Clock::time_point pageBuilt, firstFrame;
    QObject::connect(&controller, &CaptureController::changed, &controller, [&] {
        if (controller.stage() == Stage::select) pageBuilt = Clock::now();
    });
    QObject::connect(&controller, &CaptureController::overlayFramePainted, &controller,
                     [&] { firstFrame = Clock::now(); });
    ExposeWatch expose;
    app.installEventFilter(&expose);
    Stats toOverlay, toPage, toFirstFrame, toScreen, toExposed, toPainted, toEditor;
    for (int i = 0; i < runs; ++i) {
        slept = Ms(0);
        watch.start(underOverlay, dimmedWhite);
        const auto pressed = Clock::now();
        expose.arm();
        bridge.sendHotkey(screenshotHotkey);
        if (!spin([&] { return watch.done() && !controller.busy(); })) {
            std::fprintf(stderr, "controller_bench: the overlay did not show\n");
            return 1;
        }
        toOverlay.ms.push_back(Ms(watch.at() - pressed).count() - slept.count());
        toPage.ms.push_back(Ms(pageBuilt - pressed).count() - slept.count());
        toFirstFrame.ms.push_back(Ms(firstFrame - pageBuilt).count());
        toScreen.ms.push_back(Ms(watch.at() - firstFrame).count());
        toExposed.ms.push_back(Ms(expose.exposed - firstFrame).count());
        toPainted.ms.push_back(Ms(expose.painted - expose.exposed).count());

        pause(100);
        QWidget* overlay =
            QApplication::focusWidget() ? QApplication::focusWidget() : shell->page();
        watch.start(inTitleRow, [titleColour](QRgb c) { return sameColour(c, titleColour); });
        const auto confirmed = Clock::now();
        QTest::keyClick(overlay, Qt::Key_Return);
        if (!spin([&] { return watch.done() && controller.stage() == Stage::editor; })) {
            std::fprintf(stderr, "controller_bench: the editor did not show\n");
            return 1;
        }
        toEditor.ms.push_back(Ms(watch.at() - confirmed).count());
        spin([&] { return !controller.busy(); });
        controller.goHome();
        pause(300);
    }
    watch.stop();
    std::printf("controller_bench on %dx%d (%d runs, copy on, save %s)\n", screen.width(),
                screen.height(), runs, save ? "on" : "off");
    toOverlay.print("hotkey -> overlay on screen (minus 180 ms wait)");
    toPage.print("  of which: hide, grab, decode, page built");
    toFirstFrame.print("  of which: page built -> first frame");
    toScreen.print("  of which: first frame -> on screen");
    toExposed.print("    first frame -> window exposed (cover, map)");
    toPainted.print("    exposed -> painted and flushed");
    toEditor.print("confirm whole monitor -> editor on screen");
    return 0;
}
