// The screenshot flow of the whole program under a real X server: hotkey, drag, Enter, then the
// file and the clipboard hold exactly the pixels that were on the screen; Escape gives the window
// back its place.
#include "screen_tools.h"

namespace velto::e2e {
namespace {

QImage clipboardPng() {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!xclip.waitForFinished(5000)) return {};
    return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

// The toast is a strip of one colour, 460 pixels wide, 16 pixels above the window's bottom edge.
bool showsToast(const QImage& window) {
    if (window.isNull()) return false;
    const int y = window.height() - 16 - 4;
    const int centre = window.width() / 2;
    const QRgb strip = window.pixel(centre, y);
    // Just beyond the toast's ends the page shows through.
    if (strip == window.pixel(centre - 240, y) || strip == window.pixel(centre + 240, y))
        return false;
    int same = 0;
    for (int x = centre - 200; x < centre + 200; ++x) same += window.pixel(x, y) == strip;
    return same >= 380;
}

class Capture : public AppSession {
protected:
    void SetUp() override {
        AppSession::SetUp();
        // Clear of the centred main window, so it never has to be repainted under it.
        ASSERT_TRUE(pattern.showMapped({20, 20}));
        start();
        const QStringList windows = waitForWindows(1);
        ASSERT_EQ(windows.size(), 1) << "the main window did not appear";
        window = windows.first();
        ASSERT_TRUE(waitForActive(window));
        placed = geometryOf(window);
        pictures = QDir(home.path()).filePath("Pictures");
    }

    QString patternId() const { return QString::number(pattern.winId()); }

    // The window system may give the main window a new id when its decorations change, so it
    // is found by its title each time.
    static QRect mainWindowGeometry() {
        const QStringList windows = visibleWindows(appTitle);
        return windows.size() == 1 ? geometryOf(windows.first()) : QRect();
    }

    // The main window covers the whole monitor while the overlay is up.
    static bool waitForOverlay() {
        return waitUntil([] { return mainWindowGeometry() == QRect(0, 0, 1920, 1080); });
    }

    const QImage shown = patternImage({320, 120});
    PatternWindow pattern{shown};
    QString window;
    QRect placed;
    QString pictures;
};

TEST_F(Capture, DraggedRegionIsSavedAndCopiedPixelForPixel) {
    const QPoint origin = geometryOf(patternId()).topLeft();
    runTool("xdotool", {"key", "ctrl+shift+a"});
    ASSERT_TRUE(waitForOverlay()) << "the overlay did not cover the monitor";
    pause(300);

    const QRect region(origin + QPoint(30, 20), QSize(200, 80));
    drag(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
    pause(200);
    runTool("xdotool", {"key", "Return"});

    QStringList files;
    ASSERT_TRUE(waitUntil([&] { return !(files = pngFilesUnder(pictures)).isEmpty(); }))
        << "no PNG was written under " << pictures.toStdString();
    ASSERT_EQ(files.size(), 1);
    const QImage expected = shown.copy(QRect(QPoint(30, 20), region.size()));
    QImage saved;
    ASSERT_TRUE(waitUntil([&] { return saved.load(files.first()); }));
    EXPECT_EQ(saved.size(), region.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected) << "saved pixels differ";

    const QImage copied = clipboardPng();
    EXPECT_EQ(copied.size(), region.size());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), expected) << "clipboard pixels differ";

    EXPECT_TRUE(waitUntil([&] { return mainWindowGeometry() == placed; }))
        << "the window is back where it was, now showing the picture";
    EXPECT_TRUE(waitUntil([&] {
        return showsToast(windowImage(visibleWindows(appTitle).value(0)));
    })) << "no toast over the picture";
}

// The "Show" toast of a saved screenshot waits for its action; it must not come along onto the
// record bar of the recording that follows, where it would cover the stop button.
TEST_F(Capture, TheToastOfASavedScreenshotStaysOffTheRecordBar) {
    const QPoint origin = geometryOf(patternId()).topLeft();
    runTool("xdotool", {"key", "ctrl+shift+a"});
    ASSERT_TRUE(waitForOverlay());
    pause(300);
    drag(origin + QPoint(10, 10), origin + QPoint(110, 60));
    pause(200);
    runTool("xdotool", {"key", "Return"});
    QImage editor;
    ASSERT_TRUE(waitUntil([&] {
        return showsToast(editor = windowImage(visibleWindows(appTitle).value(0)));
    })) << "no toast after the screenshot";
    const QRgb toast = editor.pixel(editor.width() / 2, editor.height() - 16 - 4);

    runTool("xdotool", {"key", "ctrl+shift+e"});
    ASSERT_TRUE(waitForOverlay());
    pause(300);
    drag(origin + QPoint(10, 10), origin + QPoint(210, 110));
    pause(200);
    runTool("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitUntil([] { return mainWindowGeometry().size() == QSize(300, 56); }))
        << "no record bar";
    pause(300);
    const QImage bar = windowImage(visibleWindows(appTitle).value(0));
    ASSERT_FALSE(bar.isNull());
    int covered = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) covered += bar.pixel(x, y) == toast;
    EXPECT_LT(covered, bar.width() * bar.height() / 10) << "the toast covers the record bar";

    runTool("xdotool", {"key", "ctrl+shift+e"});
    EXPECT_TRUE(waitUntil([&] { return mainWindowGeometry() == placed; }, 30000))
        << "the window is back after the recording";
}

TEST_F(Capture, EscapeGivesTheWindowBackItsPlaceAndSize) {
    runTool("xdotool", {"key", "ctrl+shift+a"});
    ASSERT_TRUE(waitForOverlay()) << "the overlay did not cover the monitor";
    pause(300);
    runTool("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return mainWindowGeometry() == placed; }));
    EXPECT_FALSE(showsToast(windowImage(visibleWindows(appTitle).value(0))));
    EXPECT_TRUE(pngFilesUnder(pictures).isEmpty()) << "a cancelled selection saves nothing";
}

}  // namespace
}  // namespace velto::e2e

namespace velto::e2e {
namespace {

// A full-monitor screenshot over a window that fills the screen with a pattern: whatever state
// the main window was in, the file holds the pattern and nothing of the main window.
class FullMonitorCapture : public AppSession, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        AppSession::SetUp();
        QDir(data.path()).mkpath("VELTO CAPTURE");
        QFile settings(QDir(data.path()).filePath("VELTO CAPTURE/settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"mode": "full", "delay": 0, "autoCopy": false, "autoSave": true})");
        settings.close();
        background.move(0, 0);
        background.show();
        ASSERT_TRUE(waitUntil([&] { return geometryOf(backgroundId()).topLeft() == QPoint(); }));
        start();
        const QStringList windows = waitForWindows(1);
        ASSERT_EQ(windows.size(), 1) << "the main window did not appear";
        ASSERT_TRUE(waitForActive(windows.first()));
        pause(300);
    }

    QString backgroundId() const { return QString::number(background.winId()); }

    const QImage shown = patternImage({1920, 1080});
    PatternWindow background{shown};
};

TEST_P(FullMonitorCapture, TheMainWindowIsAbsentFromTheFile) {
    const bool minimised = GetParam();
    if (minimised) {
        runTool("xdotool", {"windowminimize", visibleWindows(appTitle).value(0)});
        ASSERT_TRUE(waitUntil([] { return visibleWindows(appTitle).isEmpty(); }));
        pause(300);
    }
    const QString pictures = QDir(home.path()).filePath("Pictures");
    runTool("xdotool", {"key", "ctrl+shift+a"});
    QStringList files;
    ASSERT_TRUE(waitUntil([&] { return !(files = pngFilesUnder(pictures)).isEmpty(); }));
    QImage saved;
    ASSERT_TRUE(waitUntil([&] { return saved.load(files.first()); }));
    ASSERT_EQ(saved.size(), shown.size());
    const QImage pixels = plainPixels(saved);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += pixels.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels that are not the pattern behind the main window";
    EXPECT_EQ(waitForWindows(1).size(), 1) << "the window comes back with the picture";
}

INSTANTIATE_TEST_SUITE_P(WindowState, FullMonitorCapture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Minimised" : "Restored"; });

}  // namespace
}  // namespace velto::e2e
