// Runs inside a headless sway session (scripts/test-wayland.sh): a native Wayland client shows a
// known pattern over the whole output, and each way this program takes the screen's picture on
// Wayland must give that pattern back pixel for pixel.
#include "create_platform.h"
#include "desktop_cut.h"
#include "host/x11/x11_platform.h"
#include "host_window.h"
#include "portal_screenshot.h"
#include "wayland_outputs.h"
#include "wayland_platform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <QCoroTask>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

// Every pixel differs from its neighbours, so a shift or a scale by one pixel shows.
QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb(x & 255, y & 255, (x * 7 + y * 13) & 255);
    }
    return image;
}

// Counts the pixels that differ; -1 when the sizes do.
qint64 differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage l = a.convertToFormat(QImage::Format_RGB32);
    const QImage r = b.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < l.height(); ++y) {
        const auto* lr = reinterpret_cast<const QRgb*>(l.constScanLine(y));
        const auto* rr = reinterpret_cast<const QRgb*>(r.constScanLine(y));
        for (int x = 0; x < l.width(); ++x) n += (lr[x] & 0xffffff) != (rr[x] & 0xffffff);
    }
    return n;
}

// Waits for a task on the application's event loop.
template <class T>
T run(QCoro::Task<T> task) {
    std::optional<T> result;
    auto wrapper = [&]() -> QCoro::Task<> { result = co_await task; };
    QCoro::Task<> running = wrapper();
    QElapsedTimer clock;
    clock.start();
    while (!result && clock.elapsed() < 90000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(result.has_value()) << "no answer in time";
    return result.value_or(T{});
}

// A grab of the platform, waited for on the event loop.
std::optional<ScreenGrab> grabOf(Platform& platform) {
    std::optional<ScreenGrab> grab;
    platform.captureLater([&grab](ScreenGrab g) { grab = std::move(g); });
    QElapsedTimer clock;
    clock.start();
    while (!grab && clock.elapsed() < 90000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return grab;
}

QImage pictureOf(const ScreenGrab& grab) {
    const DesktopRect& r = grab.monitor.rect;
    if (r.empty() || grab.pixels.size < size_t(r.w) * size_t(r.h) * 4) return {};
    return QImage(grab.pixels.data, r.w, r.h, QImage::Format_RGB32).copy();
}

class WaylandSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        outputs_ = WaylandOutputs::connect().release();
        ASSERT_NE(outputs_, nullptr) << "no compositor at $WAYLAND_DISPLAY";
        ASSERT_FALSE(outputs_->outputs().empty());
        const DesktopRect size = outputs_->outputs().front().logical;
        expected_ = new QImage(pattern(size.w, size.h));
        dir_ = new QTemporaryDir;
        const QString file = dir_->filePath("pattern.png");
        ASSERT_TRUE(expected_->save(file));
        // swaybg: a layer-shell client of the compositor, drawing the file unscaled.
        client_ = new QProcess;
        client_->start("swaybg", {"-o", "*", "-m", "center", "-i", file});
        ASSERT_TRUE(client_->waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const auto shot = outputs_->copyOutput(0);
            if (shot && differingPixels(*shot, *expected_) == 0) return;
            QThread::msleep(100);
        }
    }
    static void TearDownTestSuite() {
        if (client_) {
            client_->terminate();
            client_->waitForFinished(3000);
        }
        delete client_;
        delete dir_;
        delete expected_;
        delete outputs_;
    }

    static inline WaylandOutputs* outputs_ = nullptr;
    static inline QImage* expected_ = nullptr;
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QProcess* client_ = nullptr;
};

TEST_F(WaylandSession, ScreencopyGivesTheOutputPixelForPixel) {
    ASSERT_TRUE(outputs_->canCopyScreen());
    const std::optional<QImage> shot = outputs_->copyOutput(0);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->format(), QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(*shot, *expected_), 0);
    EXPECT_EQ(outputs_->copyOutput(outputs_->outputs().size()), std::nullopt);
}

TEST_F(WaylandSession, PortalScreenshotGivesTheMonitorPixelForPixel) {
    QTemporaryDir pictures;
    const PortalShot shot = run(takePortalScreenshot(QDBusConnection::sessionBus(), pictures.path(),
                                                     std::chrono::seconds(30)));
    ASSERT_FALSE(shot.picture.isNull()) << "cancelled: " << shot.cancelled;
    std::vector<DesktopRect> layout;
    for (const WaylandOutput& o : outputs_->outputs()) layout.push_back(o.logical);
    const auto cut =
        monitorInPicture(layout, layout.front(), shot.picture.width(), shot.picture.height());
    ASSERT_TRUE(cut.has_value());
    const QImage monitor = shot.picture.copy(cut->x, cut->y, cut->w, cut->h);
    EXPECT_EQ(differingPixels(monitor, *expected_), 0);
}

// The backend the program makes for itself in this session: its window on XWayland, its
// pictures copied from the compositor. The one window it offers is the whole monitor.
TEST_F(WaylandSession, TheProgramsBackendGrabsTheMonitorFromTheCompositor) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs XWayland";
    HostWindow window;
    const std::unique_ptr<Platform> platform = createPlatform(window);
    const std::optional<ScreenGrab> grab = grabOf(*platform);
    ASSERT_TRUE(grab.has_value());
    EXPECT_EQ(differingPixels(pictureOf(*grab), *expected_), 0);
    const DesktopRect& m = grab->monitor.rect;
    EXPECT_EQ(grab->windows, (std::vector<int32_t>{0, 0, m.w, m.h}));
}

// Where the compositor copies no screen, the portal's desktop picture is cut to the monitor.
TEST_F(WaylandSession, WithoutScreenCopyTheBackendAsksThePortal) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs XWayland";
    HostWindow window;
    const std::unique_ptr<Platform> platform =
        createWaylandPlatform(createX11Platform(window), nullptr, nullptr);
    const std::optional<ScreenGrab> grab = grabOf(*platform);
    ASSERT_TRUE(grab.has_value());
    EXPECT_EQ(differingPixels(pictureOf(*grab), *expected_), 0);
}

}  // namespace
}  // namespace velto::host

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
