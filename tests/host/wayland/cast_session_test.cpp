// Runs inside a D-Bus session with a PipeWire daemon, its session manager, a GStreamer test
// picture offered as a video source, and the desktop portal's real front end in front of a
// ScreenCast backend of the tests' own (tests/host/wayland/cast_session.sh). A recording's
// pictures reach the encoder cropped to the recorded area, whole, and at the clock's pace, for one
// encoder after the other; the next cast is restored from the token the front end gave; a cast
// the desktop ends by itself is reported once.
#include "screen_cast.h"

#include "support/wait_for.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace velto::host {
namespace {

using namespace std::chrono_literals;

const QString kBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.velto");

// A call of the test backend's own interface.
QDBusMessage askBackend(const QString& member) {
    return QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kBackend, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.velto.TestPortal"), member));
}

QStringList rawInput(const CastOutput& out) {
    return {"-hide_banner", "-y",   "-f",          "rawvideo",
            "-pix_fmt",     "bgr0", "-video_size", QStringLiteral("%1x%2").arg(out.w).arg(out.h),
            "-framerate",   "30",   "-i",          QString::fromStdString(out.path)};
}

// The number of pictures an ffmpeg run reported last.
int framesReported(const QString& log) {
    static const QRegularExpression frame(QStringLiteral(R"(frame=\s*(\d+))"));
    int n = -1;
    for (const auto& m : frame.globalMatch(log)) n = m.captured(1).toInt();
    return n;
}

QImage frameOf(const QString& video, const QString& png) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", video, "-vf",
                            "select=eq(n\\,5)", "-frames:v", "1", png});
    ffmpeg.waitForFinished(30000);
    return QImage(png);
}

bool near(QRgb pixel, int r, int g, int b) {
    return std::abs(qRed(pixel) - r) < 24 && std::abs(qGreen(pixel) - g) < 24 &&
           std::abs(qBlue(pixel) - b) < 24;
}

TEST(CastSession, TheRecordedAreaReachesEachEncoderWholeAndInTime) {
    // The picture is GStreamer's colour bars, 320 × 240: seven bars in the top two thirds.
    QTemporaryDir dir;
    ScreenCast cast(QDBusConnection::sessionBus(), portalService(), dir.filePath("token"));
    // Inside the second bar, the yellow one (x 46 to 91).
    const auto out = test::waitFor(cast.start({50, 20, 36, 100}, {0, 0, 320, 240}, 20s));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->w, 36);
    EXPECT_EQ(out->h, 100);
    // The front end keeps the backend's restore data and hands out a token of its own.
    EXPECT_FALSE(loadRestoreToken(dir.filePath("token")).isEmpty());

    // Two segments in turn, as a pause and a resume make them; each ends with "q" after two
    // seconds of the clock. The encoders run while this thread waits: the pictures are written
    // by threads of their own.
    for (int segment = 0; segment < 2; ++segment) {
        const QString video = dir.filePath(QStringLiteral("seg%1.mp4").arg(segment));
        QProcess ffmpeg;
        QStringList args = rawInput(*out);
        args += {"-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", video};
        ffmpeg.start("ffmpeg", args);
        ASSERT_TRUE(ffmpeg.waitForStarted());
        QThread::msleep(2000);
        ffmpeg.write("q");
        ASSERT_TRUE(ffmpeg.waitForFinished(20000));
        const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
        EXPECT_EQ(ffmpeg.exitCode(), 0) << log.toStdString();
        // About 60 pictures for 2 s; the encoder's own start takes some of it, up to a second
        // on a machine busy with other work.
        const int frames = framesReported(log);
        EXPECT_GE(frames, 30) << log.toStdString();
        EXPECT_LE(frames, 75) << log.toStdString();

        const QImage picture = frameOf(video, dir.filePath(QStringLiteral("f%1.png").arg(segment)));
        ASSERT_EQ(picture.size(), QSize(36, 100)) << segment;
        for (const QPoint p : {QPoint(2, 2), QPoint(18, 50), QPoint(33, 97)})
            EXPECT_TRUE(near(picture.pixel(p), 255, 255, 0))
                << segment << ": " << p.x() << "," << p.y() << " is "
                << QColor(picture.pixel(p)).name().toStdString();
    }
    cast.stop();
}

// Last, since it ends the PipeWire daemon.
TEST(CastSession, TheNextCastIsRestoredAndTheDesktopEndingACastIsToldOnce) {
    QTemporaryDir dir;
    ScreenCast cast(QDBusConnection::sessionBus(), portalService(), dir.filePath("token"));
    int ended = 0;
    cast.onEnded([&ended] { ++ended; });
    const DesktopRect area{0, 0, 320, 240};
    ASSERT_TRUE(test::waitFor(cast.start(area, area, 20s)).has_value());
    EXPECT_EQ(askBackend("Restored").arguments().value(0).toString(), "");
    ASSERT_FALSE(loadRestoreToken(dir.filePath("token")).isEmpty());

    // The second cast brings the token; the front end turns it back into the backend's data.
    ASSERT_TRUE(test::waitFor(cast.start(area, area, 20s)).has_value());
    EXPECT_EQ(askBackend("Restored").arguments().value(0).toString(), "velto-test-monitor");
    EXPECT_EQ(ended, 0);

    // The user stops the sharing in the desktop: the backend closes the session.
    EXPECT_EQ(askBackend("CloseSessions").arguments().value(0).toUInt(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(ended, 1);
    cast.stop();

    // The stream breaks: PipeWire goes away.
    ASSERT_TRUE(test::waitFor(cast.start(area, area, 20s)).has_value());
    const int pipewire = qEnvironmentVariableIntValue("VELTO_PIPEWIRE_PID");
    ASSERT_GT(pipewire, 0);
    ASSERT_EQ(kill(pipewire, SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 2; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(ended, 2);
    // A stop after the end tells nothing more.
    cast.stop();
    QTest::qWait(100);
    EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace velto::host
