#pragma once

// A fixture that starts the real program against a private runtime, data and home folder.
#include "x11_tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace velto::e2e {

inline const QString appTitle = QStringLiteral("VELTO CAPTURE");

// Sleeps while keeping this process's own windows painted.
inline void pause(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
}

template <typename Done>
bool waitUntil(Done done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done()) return true;
        pause(50);
    }
    return done();
}

class AppSession : public ::testing::Test {
public:
    static QStringList waitForWindows(int count, int timeoutMs = 15000) {
        QStringList found;
        waitUntil(
            [&] {
                found = visibleWindows(appTitle);
                return found.size() == count;
            },
            timeoutMs);
        return found;
    }

protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server";
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("APPDATA", data.path());
        env.insert("HOME", home.path());
        env.remove("XDG_CONFIG_HOME");
        env.remove("QT_QPA_PLATFORM");
    }
    void TearDown() override {
        for (QProcess* p : processes) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
    }

    QProcess* start(const QStringList& arguments = {}) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(VELTO_CAPTURE_EXE, arguments);
        processes.push_back(p);
        return p;
    }

    // Qt asks the window manager to activate a window once it is mapped; input sent before
    // that request has been served can be undone by it.
    static bool waitForActive(const QString& window, int timeoutMs = 10000) {
        return waitUntil([&] { return runTool("xdotool", {"getactivewindow"}) == window; },
                         timeoutMs);
    }

    QTemporaryDir runtime, data, home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<QProcess*> processes;
};

}  // namespace velto::e2e
