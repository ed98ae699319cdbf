// Whole-program start-up under a real X server with a window manager.
#include "app_session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace velto::e2e {
namespace {

using Startup = AppSession;

QSize screenSize() {
    const auto m =
        QRegularExpression("dimensions:\\s+(\\d+)x(\\d+)").match(runTool("xdpyinfo", {}));
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

// Asks again when a late activation has brought the window back.
bool minimise(const QString& window) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        runTool("xdotool", {"windowminimize", window});
        if (AppSession::waitForWindows(0, 3000).isEmpty()) return true;
    }
    return false;
}

TEST_F(Startup, ShowsOneCentredWindowAndASecondStartOnlyBringsItBack) {
    QProcess* first = start();
    const QStringList windows = waitForWindows(1);
    ASSERT_EQ(windows.size(), 1) << "the main window did not appear";
    const QRect g = geometryOf(windows.first());
    EXPECT_EQ(g.size(), QSize(1180, 760));
    const QSize screen = screenSize();
    EXPECT_NEAR(g.center().x(), screen.width() / 2, 2);
    EXPECT_NEAR(g.center().y(), screen.height() / 2, 40) << "centred in the visible area";

    EXPECT_TRUE(waitForActive(windows.first())) << "the main window is not active";
    ASSERT_TRUE(minimise(windows.first()));

    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(waitForWindows(1), windows) << "the first window is restored, no second one exists";

    runTool("wmctrl", {"-c", appTitle});
    ASSERT_TRUE(first->waitForFinished(10000)) << "closing the window ends the process";
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

// Fault mended: a start that cannot bring its capture library up (here a folder whose existence
// cannot be told: a link to itself) says why in one line on the error output and ends with 1,
// with no window.
TEST_F(Startup, AFailingLibraryEndsTheStartWithOneLineAndExitCodeOne) {
    const QDir pictures(QDir(home.path()).filePath("Pictures"));
    ASSERT_TRUE(pictures.mkpath("."));
    ASSERT_TRUE(QFile::link("Captures VELTO", pictures.filePath("Captures VELTO")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELTO_CAPTURE_EXE, {});
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(error.count(u'\n'), 1) << error.toStdString();
    EXPECT_TRUE(error.startsWith("velto_capture")) << error.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(visibleWindows(appTitle).isEmpty());
}

}  // namespace
}  // namespace velto::e2e
