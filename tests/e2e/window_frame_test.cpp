// The frameless main window of the whole program under openbox: the title bar moves it, a double
// click maximises and restores it, the right edge widens it, a maximise made by the window manager
// shows on the caption button, and the side bar's strip folds the column for good.
#include "screen_tools.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velto::e2e {
namespace {

// Points on the home page, relative to the window's top-left or top-right corner.
const QPoint titleDragPoint{300, 20};
const QPoint sideBarStrip{247, 400};
const int maximizeFromRight = 70;

class WindowFrame : public AppSession {
protected:
    void SetUp() override {
        AppSession::SetUp();
        ASSERT_NO_FATAL_FAILURE(launch());
    }

    void launch() {
        start();
        const QStringList windows = waitForWindows(1);
        ASSERT_EQ(windows.size(), 1) << "the main window did not appear";
        ASSERT_TRUE(waitForActive(windows.first()));
        moveMouse({1900, 1060});
    }

    static QString mainWindow() { return visibleWindows(appTitle).value(0); }
    static QRect frame() { return geometryOf(mainWindow()); }

    // The middle caption button as the screen shows it.
    static QImage maximizeButton() {
        const QRect f = frame();
        moveMouse({f.center().x(), f.bottom() - 40});
        const QPoint centre(f.width() - maximizeFromRight, 20);
        return windowImage(mainWindow()).copy(QRect(centre - QPoint(10, 10), QSize(20, 20)));
    }
    // The middle button once it has stopped changing: a picture taken while the window repaints
    // after a maximise is no reference for the glyph.
    static QImage settledMaximizeButton() {
        QImage last = maximizeButton();
        waitUntil([&] {
            pause(150);
            const QImage now = maximizeButton();
            const bool settled = now == last;
            last = now;
            return settled;
        });
        return last;
    }

    // The band at the window's left where the side bar's column stands while open, below the
    // title bar.
    static QImage leftBand() {
        const QImage shot = windowImage(mainWindow());
        return shot.isNull() ? QImage() : shot.copy(0, 60, 260, shot.height() - 120);
    }
    // The share of pixels in which two pictures of the band differ.
    static double difference(const QImage& a, const QImage& b) {
        if (a.isNull() || a.size() != b.size()) return 1.0;
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
        return double(differing) / (qint64(a.width()) * a.height());
    }
    // The band once it has stopped changing (the side bar animates its width).
    static QImage settledBand() {
        QImage last = leftBand();
        waitUntil([&] {
            pause(250);
            const QImage now = leftBand();
            const bool settled = difference(now, last) == 0.0;
            last = now;
            return settled;
        });
        return last;
    }

    QJsonObject savedSettings() const {
        QFile file(QDir(data.path()).filePath("VELTO CAPTURE/settings.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

TEST_F(WindowFrame, TitleBarMovesMaximisesAndRestoresAndTheEdgeWidens) {
    const QRect before = frame();
    // Synthetic input can outrun a busy X server; a drag that never reached the window is
    // tried once more before the move counts as missing.
    bool dragged = false;
    for (int attempt = 0; attempt < 2 && !dragged; ++attempt) {
        drag(before.topLeft() + titleDragPoint, before.topLeft() + titleDragPoint + QPoint(120, 80),
             24);
        dragged = waitUntil([&] { return frame().topLeft() != before.topLeft(); }, 5000);
    }
    ASSERT_TRUE(dragged) << "the title bar did not move the window";
    pause(300);
    const QRect moved = frame();
    // The window manager takes over once the pointer has gone past the drag threshold.
    const QPoint off = moved.topLeft() - before.topLeft() - QPoint(120, 80);
    EXPECT_TRUE(std::abs(off.x()) <= 12 && std::abs(off.y()) <= 12)
        << xy(moved.topLeft() - before.topLeft()).toStdString();
    EXPECT_EQ(moved.size(), before.size());

    const QImage normalButton = settledMaximizeButton();
    moveMouse(moved.topLeft() + titleDragPoint);
    runTool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(waitUntil([] { return frame() == QRect(0, 0, 1920, 1080); }))
        << "not maximised to the work area";
    const QImage maximisedButton = settledMaximizeButton();
    EXPECT_NE(maximisedButton, normalButton) << "the middle button did not change";

    moveMouse(QPoint(0, 0) + titleDragPoint);
    runTool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(waitUntil([&] { return frame() == moved; })) << "not restored";

    const QPoint edge(moved.right() - 2, moved.center().y());
    drag(edge, edge + QPoint(100, 0), 5);
    EXPECT_TRUE(waitUntil([&] { return frame().width() > moved.width(); }));
    pause(300);
    EXPECT_LE(std::abs(frame().width() - moved.width() - 100), 4) << frame().width();
    EXPECT_EQ(frame().topLeft(), moved.topLeft());
    EXPECT_EQ(frame().height(), moved.height());

    // A maximise made by the window manager shows the same restore glyph as the double click.
    runTool("wmctrl", {"-r", appTitle, "-b", "add,maximized_vert,maximized_horz"});
    ASSERT_TRUE(waitUntil([] { return frame() == QRect(0, 0, 1920, 1080); }));
    EXPECT_TRUE(waitUntil([&] { return maximizeButton() == maximisedButton; }))
        << "the middle button does not show restore";
}

TEST_F(WindowFrame, TheFoldedSideBarStaysFoldedAfterARestart) {
    const QImage open = settledBand();
    click(frame().topLeft() + sideBarStrip);
    EXPECT_TRUE(waitUntil([&] { return difference(leftBand(), open) > 0.3; }))
        << "the column did not fold";
    const QImage folded = settledBand();
    ASSERT_TRUE(waitUntil([&] {
        const QJsonValue isOpen = savedSettings().value("sidebar");
        return isOpen.isBool() && !isOpen.toBool();
    })) << "settings.json does not hold \"sidebar\": false";

    for (QProcess* p : processes) {
        p->kill();
        p->waitForFinished();
    }
    ASSERT_TRUE(waitUntil([] { return visibleWindows(appTitle).isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(waitUntil([&] { return difference(leftBand(), folded) < 0.05; }))
        << "the column is open again after the restart: " << difference(leftBand(), folded)
        << " of the band differs";
}

}  // namespace
}  // namespace velto::e2e
