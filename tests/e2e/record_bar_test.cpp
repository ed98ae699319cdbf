// The record bar on a desktop of two monitors, in the whole program under a real X server: it
// appears on the monitor not being recorded, and where the user drags it, it stays.
#include "app_session.h"
#include "screen_tools.h"

#include <QDir>
#include <QFile>

namespace velto::e2e {
namespace {

constexpr QRect left{0, 0, 960, 1080}, right{960, 0, 960, 1080};

// Two RandR monitors side by side on the one screen, for as long as the object lives.
class TwoMonitors {
public:
    TwoMonitors() {
        const QString output = runTool("sh", {"-c", "xrandr | awk '/ connected/{print $1; exit}'"});
        ok_ = add("VELTO-LEFT", left, output.isEmpty() ? "none" : output) &&
              add("VELTO-RIGHT", right, "none");
    }
    ~TwoMonitors() {
        for (const char* name : {"VELTO-RIGHT", "VELTO-LEFT"})
            runTool("xrandr", {"--delmonitor", name});
    }
    bool ok() const { return ok_; }

private:
    static bool add(const QString& name, const QRect& r, const QString& output) {
        runTool("xrandr", {"--delmonitor", name});
        const QString geometry =
            QString("%1/1x%2/1+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
        return QProcess::execute("xrandr", {"--setmonitor", name, geometry, output}) == 0;
    }
    bool ok_ = false;
};

class RecordBarOnTwoMonitors : public AppSession {
protected:
    static QRect mainWindowGeometry() {
        const QStringList windows = visibleWindows(appTitle);
        return windows.size() == 1 ? geometryOf(windows.first()) : QRect();
    }
};

TEST_F(RecordBarOnTwoMonitors, BarDraggedToTheRecordedMonitorStaysThere) {
    TwoMonitors monitors;
    ASSERT_TRUE(monitors.ok()) << "xrandr could not make two monitors";
    const QString settings = QDir(data.path()).filePath("VELTO CAPTURE/settings.json");
    QDir().mkpath(QFileInfo(settings).path());
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"videoFull": true, "sysAudio": false, "mic": false})");
    file.close();
    start();
    const QStringList windows = waitForWindows(1);
    ASSERT_EQ(windows.size(), 1) << "the main window did not appear";
    ASSERT_TRUE(waitForActive(windows.first()));

    moveMouse(left.center());
    pause(200);
    runTool("xdotool", {"key", "ctrl+shift+e"});
    QRect bar;
    ASSERT_TRUE(waitUntil([&] { return (bar = mainWindowGeometry()).size() == QSize(300, 56); }))
        << "no record bar";
    EXPECT_EQ(bar.topLeft(), QPoint(right.center().x() - 150 + 1, 10))
        << "the top centre of the monitor not recorded";

    // Synthetic input can outrun a busy server: a drag that never started is tried again.
    const QPoint grip = bar.topLeft() + QPoint(60, 28);
    for (int attempt = 0; attempt < 3 && !left.contains(mainWindowGeometry().topLeft());
         ++attempt) {
        drag(grip, grip - QPoint(800, -200), 5);
        waitUntil([] { return left.contains(mainWindowGeometry().topLeft()); }, 3000);
    }
    pause(1500);
    EXPECT_TRUE(left.contains(mainWindowGeometry().topLeft()))
        << "the bar went back to " << mainWindowGeometry().x() << "," << mainWindowGeometry().y();

    runTool("xdotool", {"key", "ctrl+shift+e"});
    EXPECT_TRUE(waitUntil([] { return mainWindowGeometry().width() > 300; }, 30000))
        << "the window is back after the recording";
}

}  // namespace
}  // namespace velto::e2e
