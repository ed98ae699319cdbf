// Ending the whole program from outside: the signals a service manager, a terminal or the end of
// the session send end it as closing its window does, and a picture copied before the end stays
// on the clipboard through a clipboard manager.
#include "screen_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace velto::e2e {
namespace {

// Reads the clipboard through a separate xclip process, so the answer is what another X client
// would get. A timeout, a failed exit and a clipboard that offers no PNG all come back as an empty
// array, which the copy test uses to keep polling.
QByteArray clipboardPng() {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!xclip.waitForFinished(5000)) return {};
    return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
}

// Whether some program keeps clipboards for programs that end.
bool clipboardManagerRuns() {
    // The native interface is null when Qt does not run on X11; without a connection the answer is
    // simply no.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* c = x11->connection();
    const char name[] = "CLIPBOARD_MANAGER";
    // The length leaves out the terminating NUL, so 17 bytes are sent. xcb allocates each reply
    // with malloc, hence the free deleters.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
    // An X selection that nobody holds reports the owner XCB_WINDOW_NONE.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

class Ending : public AppSession {
protected:
    void SetUp() override {
        AppSession::SetUp();
        appData = QDir(data.path()).filePath("VELTO CAPTURE");
        // QFile does not create folders, so this one must exist before writeSettings opens a file
        // in it.
        QDir().mkpath(appData);
    }
    void TearDown() override {
        AppSession::TearDown();
        // The manager goes before the bus it is connected to. In tests that never started them,
        // both calls return at once.
        for (QProcess* p : {&manager, &bus}) {
            p->kill();
            p->waitForFinished();
        }
    }

    // Must run before the program starts. Opening truncates the old text, and the file is flushed
    // and closed when the method returns.
    void writeSettings(const QByteArray& json) {
        QFile settings(settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(json);
    }
    QString settingsFile() const { return QDir(appData).filePath("settings.json"); }
    QByteArray settingsText() const {
        QFile settings(settingsFile());
        return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    }

    // Returns null unless exactly one window appeared and became active, so callers must check it
    // before sending keys or signals.
    QProcess* startAndWait() {
        QProcess* app = start();
        const QStringList windows = waitForWindows(1);
        if (windows.size() != 1 || !waitForActive(windows.first())) return nullptr;
        return app;
    }
    // Milliseconds until the program ended, or -1 when it did not within the timeout.
    static qint64 timeToEnd(QProcess* app, const QElapsedTimer& since, int timeoutMs) {
        return app->waitForFinished(timeoutMs) ? since.elapsed() : -1;
    }
    static void expectCleanExit(QProcess* app) {
        // A signal that takes its default action would show up here as CrashExit; the exit code
        // means something only after a normal exit.
        EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << "killed by the signal";
        EXPECT_EQ(app->exitCode(), 0);
    }

    // xfce4-clipman on a session bus of its own: it keeps images.
    void startClipboardManager() {
        // With --nofork the daemon stays the child that TearDown kills, and its first output line
        // is the address.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(bus.waitForReadyRead(10000)) << "no session bus";
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        // A copy, so the private bus address reaches the manager and leaves env unchanged.
        QProcessEnvironment managerEnv = env;
        managerEnv.insert("DBUS_SESSION_BUS_ADDRESS", address);
        manager.setProcessEnvironment(managerEnv);
        manager.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        manager.start("xfce4-clipman", {});
        ASSERT_TRUE(manager.waitForStarted()) << "xfce4-clipman is missing";
        // A started process may not own the selection yet, so the wait is for the ownership
        // itself.
        ASSERT_TRUE(waitUntil(clipboardManagerRuns)) << "the clipboard manager did not start";
    }

    QString appData;
    QProcess bus, manager;
};

TEST_F(Ending, SigtermDuringARecordingSavesTheVideo) {
    writeSettings(R"({"lang":"en","videoFull":true})");
    QProcess* app = startAndWait();
    ASSERT_TRUE(app);
    runTool("xdotool", {"key", "ctrl+shift+e"});
    const QString segment = QDir(appData).filePath("rec/seg0.mp4");
    // durationOf gives 0 while the segment is absent or unreadable, so this also waits for the
    // file to appear.
    ASSERT_TRUE(waitUntil([&] { return durationOf(segment) >= 1.0; }, 20000))
        << "the recording did not start";

    app->terminate();
    ASSERT_TRUE(app->waitForFinished(30000));
    expectCleanExit(app);
    const QStringList videos = filesUnder(home.path(), "*.mp4");
    ASSERT_EQ(videos.size(), 1) << "the recording was not saved";
    EXPECT_GE(durationOf(videos.first()), 1.0);
    // The data path limits the match to this session's encoders; pgrep prints nothing when none is
    // left.
    EXPECT_TRUE(runTool("pgrep", {"-f", "ffmpeg.*" + data.path()}).isEmpty());
}

TEST_F(Ending, SignalsWhenIdleEndAtOnceAndKeepTheSettings) {
    const QByteArray settings = R"({"lang":"fr","accent":"green","dark":true})";
    for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        writeSettings(settings);
        QProcess* app = startAndWait();
        ASSERT_TRUE(app);
        QElapsedTimer since;
        // The clock starts before the signal is sent, so the measured time includes its delivery.
        since.start();
        ::kill(pid_t(app->processId()), signal);
        const qint64 ms = timeToEnd(app, since, 5000);
        ASSERT_GE(ms, 0) << "the program did not end";
        std::printf("signal %d: ended %lld ms after it\n", signal, static_cast<long long>(ms));
        expectCleanExit(app);
        // The comparison is byte for byte: even the same values written back in another layout
        // would fail.
        EXPECT_EQ(settingsText(), settings);
    }
}

TEST_F(Ending, ACopiedPictureOutlivesTheProgramThroughAClipboardManager) {
    // Runs first, so the manager already owns its selection when the picture is copied.
    startClipboardManager();
    writeSettings(R"({"lang":"en","mode":"full","autoSave":false})");
    QProcess* app = startAndWait();
    ASSERT_TRUE(app);
    runTool("xdotool", {"key", "ctrl+shift+a"});
    QByteArray copied;
    ASSERT_TRUE(waitUntil([&] { return !(copied = clipboardPng()).isEmpty(); }))
        << "nothing was copied";
    pause(500);  // the manager copies each new content as it comes

    QElapsedTimer since;
    since.start();
    runTool("wmctrl", {"-c", appTitle});
    // The limit lies above the five-second hand-over: an end after 5200 ms is still measured and
    // then fails the 3000 ms check, instead of counting as no end at all.
    const qint64 ms = timeToEnd(app, since, 10000);
    ASSERT_GE(ms, 0) << "the program did not end";
    std::printf("closed with a clipboard manager: ended %lld ms after it\n",
                static_cast<long long>(ms));
    expectCleanExit(app);
    // The toolkit's own hand-over waits five seconds for a manager that never answers.
    EXPECT_LT(ms, 3000);
    // The program has exited and can no longer serve the clipboard, so these bytes must come from
    // another owner.
    const QByteArray kept = clipboardPng();
    EXPECT_EQ(kept, copied) << "the PNG did not outlive the program";
    EXPECT_FALSE(QImage::fromData(kept, "PNG").isNull());
}

}  // namespace
}  // namespace velto::e2e
