// Runs inside a D-Bus session with a PipeWire daemon, its session manager and a GStreamer test
// picture offered as a video source (tests/host/wayland/cast_session.sh): the desktop's portal is
// played by the test, the rest is real. A recording's pictures reach the encoder cropped to the
// recorded area, whole, and at the clock's pace, for one encoder after the other.
#include "fake_screencast_portal.h"
#include "screen_cast.h"

#include "support/wait_for.h"

#include <QDBusConnection>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velto::host {
namespace {

using namespace std::chrono_literals;

const QString kName = QStringLiteral("org.velto.TestScreenCast");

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
    const uint node = qEnvironmentVariable("VELTO_CAST_NODE").toUInt();
    ASSERT_GT(node, 0u) << "VELTO_CAST_NODE names the test picture's PipeWire node";
    const int remote = FakeScreenCastPortal::pipewireConnection();
    ASSERT_GE(remote, 0);
    FakeScreenCastPortal portal;
    portal.remote = QDBusUnixFileDescriptor(remote);
    close(remote);
    // The picture is GStreamer's colour bars, 320 × 240: seven bars in the top two thirds.
    portal.streams = {FakeScreenCastPortal::stream(node, {0, 0}, {320, 240})};
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerVirtualObject(portalObject(), &portal, QDBusConnection::SubPath));
    ASSERT_TRUE(bus.registerService(kName));

    QTemporaryDir dir;
    ScreenCast cast(bus, kName, dir.filePath("token"));
    // Inside the second bar, the yellow one (x 46 to 91).
    const auto out = test::waitFor(cast.start({50, 20, 36, 100}, {0, 0, 320, 240}, 20s));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->w, 36);
    EXPECT_EQ(out->h, 100);
    EXPECT_EQ(loadRestoreToken(dir.filePath("token")), "token-1");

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
        // About 60 pictures for 2 s; the encoder's own start takes some of it.
        const int frames = framesReported(log);
        EXPECT_GE(frames, 40) << log.toStdString();
        EXPECT_LE(frames, 75) << log.toStdString();

        const QImage picture = frameOf(video, dir.filePath(QStringLiteral("f%1.png").arg(segment)));
        ASSERT_EQ(picture.size(), QSize(36, 100)) << segment;
        for (const QPoint p : {QPoint(2, 2), QPoint(18, 50), QPoint(33, 97)})
            EXPECT_TRUE(near(picture.pixel(p), 255, 255, 0))
                << segment << ": " << p.x() << "," << p.y() << " is "
                << QColor(picture.pixel(p)).name().toStdString();
    }
    cast.stop();
    EXPECT_TRUE(portal.closesSession());
}

}  // namespace
}  // namespace velto::host
