// Whole-program start-up under a real X server with a window manager.
#include "x11_tools.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace velto::e2e {
namespace {

const QString title = QStringLiteral("VELTO CAPTURE");

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server";
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("APPDATA", data.path());
        env.remove("QT_QPA_PLATFORM");
    }
    void TearDown() override {
        for (QProcess* p : processes) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
    }

    QProcess* start() {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(VELTO_CAPTURE_EXE, {});
        processes.push_back(p);
        return p;
    }

    QStringList waitForWindows(int count, int timeoutMs = 15000) {
        QDeadlineTimer deadline(timeoutMs);
        QStringList found;
        while (!deadline.hasExpired()) {
            found = visibleWindows(title);
            if (found.size() == count) return found;
            QThread::msleep(50);
        }
        return found;
    }

    static bool waitForActive(const QString& window, int timeoutMs = 10000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (runTool("xdotool", {"getactivewindow"}) == window) return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Asks again when a late activation has brought the window back.
    bool minimise(const QString& window) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            runTool("xdotool", {"windowminimize", window});
            if (waitForWindows(0, 3000).isEmpty()) return true;
        }
        return false;
    }

    QTemporaryDir runtime, data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<QProcess*> processes;
};

QRect geometryOf(const QString& window) {
    const QString info = runTool("xwininfo", {"-id", window});
    auto field = [&](const char* name) {
        const auto m = QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(name)).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -99999;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

QSize screenSize() {
    const auto m =
        QRegularExpression("dimensions:\\s+(\\d+)x(\\d+)").match(runTool("xdpyinfo", {}));
    return {m.captured(1).toInt(), m.captured(2).toInt()};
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

    // Qt asks the window manager to activate a window once it is mapped; a minimise that
    // arrives before that request is undone by it, so wait for the activation first.
    EXPECT_TRUE(waitForActive(windows.first())) << "the main window is not active";
    ASSERT_TRUE(minimise(windows.first()));

    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(waitForWindows(1), windows) << "the first window is restored, no second one exists";

    runTool("wmctrl", {"-c", title});
    ASSERT_TRUE(first->waitForFinished(10000)) << "closing the window ends the process";
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

}  // namespace
}  // namespace velto::e2e
