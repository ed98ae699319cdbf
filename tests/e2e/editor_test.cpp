// The editor in the whole program under a real X server: a pen stroke drawn with the pointer
// reaches the PNG file on Ctrl+S and Ctrl+Z brings the file back; a new area capture that is
// cancelled returns to the document with its annotations and their history.
#include "screen_tools.h"

#include <QLineF>

#include <cmath>

namespace velto::e2e {
namespace {

double distanceToSegment(QPointF p, QLineF s) {
    const QPointF d = s.p2() - s.p1();
    const double t =
        std::clamp(QPointF::dotProduct(p - s.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF nearest = s.p1() + t * d;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

class EditorSession : public AppSession {
protected:
    void SetUp() override {
        AppSession::SetUp();
        ASSERT_TRUE(pattern.showMapped({20, 20}));
        start();
        const QStringList windows = waitForWindows(1);
        ASSERT_EQ(windows.size(), 1) << "the main window did not appear";
        ASSERT_TRUE(waitForActive(windows.first()));
        placed = geometryOf(windows.first());
        ASSERT_NO_FATAL_FAILURE(captureIntoEditor());
    }

    static QString mainWindow() { return visibleWindows(appTitle).value(0); }
    static QRect mainWindowGeometry() {
        const QStringList windows = visibleWindows(appTitle);
        return windows.size() == 1 ? geometryOf(windows.first()) : QRect();
    }
    static bool waitForOverlay() {
        return waitUntil([] { return mainWindowGeometry() == QRect(0, 0, 1920, 1080); });
    }
    bool waitForEditorBack() const {
        return waitUntil([&] { return mainWindowGeometry() == placed; }) &&
               waitForActive(mainWindow());
    }
    // The pointer rests outside the main window, so no button under it is lit.
    static void parkPointer() { moveMouse({1900, 1060}); }

    // Area capture of part of the pattern: the editor opens on it and the file is on disk.
    void captureIntoEditor() {
        const QPoint origin = geometryOf(QString::number(pattern.winId())).topLeft();
        runTool("xdotool", {"key", "ctrl+shift+a"});
        ASSERT_TRUE(waitForOverlay()) << "the overlay did not cover the monitor";
        pause(300);
        drag(origin + taken.topLeft(),
             origin + taken.topLeft() + QPoint(taken.width(), taken.height()));
        pause(200);
        runTool("xdotool", {"key", "Return"});
        const QString pictures = QDir(home.path()).filePath("Pictures");
        QStringList files;
        ASSERT_TRUE(waitUntil([&] { return !(files = pngFilesUnder(pictures)).isEmpty(); }))
            << "no PNG was written";
        file = files.first();
        ASSERT_TRUE(waitUntil([&] { return original.load(file); }));
        original = plainPixels(original);
        ASSERT_EQ(original, shown.copy(taken)) << "the captured file is not the pattern";
        // Out of the way: the window manager may hand it the focus, which the keys need.
        pattern.hide();
        ASSERT_TRUE(waitForEditorBack());
        parkPointer();
        // The picture fits the canvas, so it is shown unscaled.
        std::optional<QPoint> at;
        ASSERT_TRUE(waitUntil([&] {
            return (at = findImage(windowImage("root"), original)).has_value();
        })) << "the canvas does not show the captured picture";
        pictureAt = *at;
    }

    QImage savedFile() const {
        QImage image;
        return image.load(file) ? plainPixels(image) : QImage();
    }

    // The file once Ctrl+S has written something other than `before`.
    QImage saveChangedFrom(const QImage& before) const {
        runTool("xdotool", {"key", "ctrl+s"});
        QImage now;
        waitUntil([&] {
            now = savedFile();
            return !now.isNull() && now != before;
        });
        return now;
    }

    const QImage shown = patternImage({320, 200});
    const QRect taken{10, 10, 300, 180};
    PatternWindow pattern{shown};
    QRect placed;
    QString file;
    QImage original;
    QPoint pictureAt;  // the picture's top-left on the screen
};

TEST_F(EditorSession, APenStrokeReachesTheFileAndUndoRestoresIt) {
    const QLineF stroke(QPointF(40, 50), QPointF(260, 130));
    drag(pictureAt + stroke.p1().toPoint(), pictureAt + stroke.p2().toPoint(), 8);
    parkPointer();

    const QImage drawn = saveChangedFrom(original);
    ASSERT_EQ(drawn.size(), original.size());
    ASSERT_NE(drawn, original) << "Ctrl+S did not write the stroke";
    int changed = 0, stray = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) == original.pixel(x, y)) continue;
            ++changed;
            // The medium pen is 6 pixels wide; anti-aliasing adds a pixel.
            if (distanceToSegment(QPointF(x + 0.5, y + 0.5), stroke) > 5) ++stray;
        }
    EXPECT_EQ(stray, 0) << "pixels changed away from the stroke";
    EXPECT_GT(changed, int(stroke.length()) * 5) << "the stroke is thinner than the pen";
    for (double t = 0.05; t < 1; t += 0.1) {
        const QPoint p = stroke.pointAt(t).toPoint();
        EXPECT_NE(drawn.pixel(p), original.pixel(p)) << "the stroke misses " << xy(p).toStdString();
    }

    runTool("xdotool", {"key", "ctrl+z"});
    EXPECT_EQ(saveChangedFrom(drawn), original) << "after Undo the file is not the original";
}

TEST_F(EditorSession, ACancelledCaptureKeepsTheAnnotationsAndUndoRemovesThem) {
    const QPoint window = placed.topLeft();
    const QRect undoButton(window + QPoint(970 - 14, 68 - 14), QSize(28, 28));
    const QRect picture(pictureAt, original.size());
    const auto screen = [] { return windowImage("root"); };
    const QImage before = screen();
    ASSERT_EQ(before.copy(picture), original);

    click(window + QPoint(367, 68));  // the arrow tool
    drag(pictureAt + QPoint(30, 30), pictureAt + QPoint(200, 100), 4);
    drag(pictureAt + QPoint(50, 150), pictureAt + QPoint(250, 60), 4);
    parkPointer();
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = screen();
        return now.copy(picture) != original && now.copy(undoButton) != before.copy(undoButton);
    })) << "no arrows on the canvas, or Undo did not become available";
    // A slow build may still be painting the second arrow: the canvas is kept once it holds still.
    QImage drawn = screen();
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = screen();
        const bool still = now.copy(picture) == drawn.copy(picture);
        drawn = now;
        return still;
    })) << "the canvas never held still";

    runTool("xdotool", {"key", "ctrl+shift+a"});
    ASSERT_TRUE(waitForOverlay());
    pause(300);
    runTool("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitForEditorBack());
    parkPointer();
    EXPECT_TRUE(waitUntil([&] { return screen().copy(picture) == drawn.copy(picture); }))
        << "the arrows are gone from the canvas";
    EXPECT_EQ(screen().copy(undoButton), drawn.copy(undoButton)) << "Undo is no longer available";

    // Both arrows are steps Undo still takes back.
    runTool("xdotool", {"key", "ctrl+z"});
    runTool("xdotool", {"key", "ctrl+z"});
    EXPECT_TRUE(waitUntil([&] { return screen().copy(picture) == original; }))
        << "Undo did not take the arrows back";
}

}  // namespace
}  // namespace velto::e2e
