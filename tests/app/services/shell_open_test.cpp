/*
 * Checks which programs are started, and which D-Bus calls made, when a file, folder or store page
 * is opened. The fixture swaps the program launcher for one that only records, and points the
 * session bus at a private daemon, so tests compare recorded launches or what a fake file manager
 * received. The bus address must be in the environment before the first use of the session bus,
 * because Qt connects once and keeps that connection.
 */
#include "services/shell_open.h"
#include "services/windows_shell_open.h"

#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

// Answers ShowItems like a file manager and remembers what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    // The unnamed second parameter keeps the D-Bus signature at a string list plus a string; a
    // caller sending both would not match a slot without it.
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

// %1 becomes the temporary folder that holds the socket. The policy lets any client own any name,
// which registering the fake file manager needs, and no service folders are listed, so the daemon
// cannot start a real file manager on demand.
const char* const busConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

struct Launch {
    QString program;
    QStringList arguments;
    friend bool operator==(const Launch&, const Launch&) = default;
};

// Records programs instead of starting them. The process's session bus is a private D-Bus
// daemon, started once for all tests; no file manager owns its name unless a test registers one.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = setProgramLauncher([this](const QString& program, const QStringList& args) {
            launched.push_back({program, args});
            return true;
        });
        // An ASSERT inside startDaemon returns only from that function, but the fatal failure it
        // records still keeps the test body from running.
        if (!daemon) startDaemon();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    // The recording launcher captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { setProgramLauncher(std::move(previous)); }

    static void TearDownTestSuite() {
        if (!daemon) return;
        // The daemon ends before the folder with its socket and configuration is removed.
        daemon->terminate();
        daemon->waitForFinished();
        delete daemon;
        daemon = nullptr;
        delete busDir;
    }

    static void startDaemon() {
        busDir = new QTemporaryDir;
        QFile config(busDir->filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString::fromLatin1(busConfig).arg(busDir->path()).toUtf8());
        // Closing flushes the text to disk before the daemon reads it.
        config.close();
        daemon = new QProcess;
        daemon->start("dbus-daemon",
                      {"--nofork", "--print-address", "--config-file=" + config.fileName()});
        // The printed address is the sign that the daemon is listening.
        ASSERT_TRUE(daemon->waitForReadyRead(5000)) << "dbus-daemon did not start";
        address = QString::fromUtf8(daemon->readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }

    static inline QProcess* daemon = nullptr;
    static inline QTemporaryDir* busDir = nullptr;
    static inline QString address;
    std::vector<Launch> launched;
    ProgramLauncher previous;
};

TEST_F(ShellOpenTest, OpensFilesAndStorePagesWithXdgOpen) {
    shellOpen("/tmp/a b/clip.mp4");
    shellOpen("-n.png");
    openStorePage("9NBLGGH4NNS1");
    openStorePage("x&y /z");
    // The name starting with a dash is expected as an absolute path, so xdg-open cannot take it
    // for an option. In the store id, & / and the space are percent-encoded, which keeps the id
    // one path segment.
    const std::vector<Launch> expected{
        {"xdg-open", {"/tmp/a b/clip.mp4"}},
        {"xdg-open", {QDir::current().filePath("-n.png")}},
        {"xdg-open", {"https://apps.microsoft.com/detail/9NBLGGH4NNS1"}},
        {"xdg-open", {"https://apps.microsoft.com/detail/x%26y%20%2Fz"}},
    };
    EXPECT_EQ(launched, expected);
}

TEST_F(ShellOpenTest, ShowInFolderWithoutAFileManagerOpensTheFolder) {
    showInFolder("/tmp/a b/shot.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launched.empty(); }, 5000));
    EXPECT_EQ(launched, (std::vector<Launch>{{"xdg-open", {"/tmp/a b"}}}));
}

TEST_F(ShellOpenTest, ShowInFolderAsksTheFileManager) {
    FakeFileManager fileManager;
    // A second, named connection makes the fake a client of its own on the same daemon.
    QDBusConnection bus = QDBusConnection::connectToBus(address, "file-manager");
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &fileManager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    showInFolder("/tmp/a b/shot é.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.empty(); }, 5000));
    EXPECT_EQ(fileManager.shown, QStringList{"file:///tmp/a%20b/shot%20%C3%A9.png"});
    // Leaves time for a late fallback launch to show up before checking that there was none.
    QTest::qWait(200);
    EXPECT_TRUE(launched.empty());

    // The daemon is shared by the suite, so the name must be free again for the test that expects
    // no file manager.
    bus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("file-manager");
}

// The Windows forms are plain program starts, checked here on any platform.
TEST_F(ShellOpenTest, WindowsFormsGoThroughExplorerAndTheUrlHandler) {
    const WindowsShellOpen shell;
    shell.showInFolder("C:/Users/a b/shot é.png");
    shell.open("C:/Users/a b/clip.mp4");
    shell.openUrl("https://apps.microsoft.com/detail/x%26y");
    const std::vector<Launch> expected{
        {"explorer", {"/select,C:\\Users\\a b\\shot é.png"}},
        {"explorer", {"C:\\Users\\a b\\clip.mp4"}},
        {"rundll32", {"url.dll,FileProtocolHandler", "https://apps.microsoft.com/detail/x%26y"}},
    };
    EXPECT_EQ(launched, expected);
}

}  // namespace
}  // namespace velto

#include "shell_open_test.moc"
