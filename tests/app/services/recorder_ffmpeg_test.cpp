// Real recordings: ffmpeg capturing the X display the environment names, PulseAudio for the
// microphone, and the assembly of the pieces into the final video.
#include "recorder_test_support.h"
#include "services/capture_item.h"
#include "services/ffmpeg_profile.h"
#include "services/ffmpeg_run.h"
#include "services/library.h"
#include "services/linux_ffmpeg_profile.h"
#include "services/microphone_list.h"
#include "services/recorder.h"
#include "services/recording_assembly.h"
#include "settings/data_dir.h"
#include "settings/settings.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// The zeros and the empty list remain when ffprobe fails or finds no video stream, so a broken
// file shows up as failed expectations.
struct Probe {
    int width = 0, height = 0;
    double duration = 0;
    QStringList codecs;  // "video:h264", "audio:aac", …
};

Probe probe(const QString& file) {
    QProcess p;
    p.start("ffprobe",
            {"-v", "error", "-show_entries",
             "stream=codec_type,codec_name,width,height:format=duration", "-of", "json", file});
    p.waitForFinished(30000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Probe out;
    // ffprobe writes the duration as a JSON string, so reading it directly as a number would give
    // 0.
    out.duration = o["format"].toObject()["duration"].toString().toDouble();
    for (const QJsonValue& v : o["streams"].toArray()) {
        const QJsonObject s = v.toObject();
        out.codecs += s["codec_type"].toString() + ':' + s["codec_name"].toString();
        if (s["codec_type"] == "video") {
            out.width = s["width"].toInt();
            out.height = s["height"].toInt();
        }
    }
    return out;
}

// Returns the trimmed standard output, which is empty when pactl cannot be started or reports its
// failure only on the error channel.
QString pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A microphone on the test's sound server: a null source that records silence.
class TestMicrophone {
public:
    // Loading a module prints its index, which is kept for unloading it. The name is declared
    // before module_ and is therefore ready when this initialiser uses it.
    TestMicrophone()
        : module_(pactl({"load-module", "module-null-source", "source_name=" + name})) {}
    ~TestMicrophone() {
        // After a failed load there is no index, and nothing of ours to remove from the server.
        if (!module_.isEmpty()) pactl({"unload-module", module_});
    }
    bool loaded() const { return !module_.isEmpty(); }
    const QString name = QStringLiteral("velto_test_mic");

private:
    QString module_;
};

// Runs the recorder with the real ffmpeg behind a stub that passes its arguments on and also
// records them, so tests can check both the resulting video and the commands that made it. The
// host is scripted, the display is real.
class RealRecording : public ::testing::Test {
protected:
    RealRecording()
        : stub(R"(exec ffmpeg "$@")"),
          profile(std::make_shared<LinuxFfmpegProfile>(qEnvironmentVariable("DISPLAY"))),
          rec(RecorderOptions{stub.path(), profile, dataDir() + "/rec"}) {
        // Both sound sources start switched off, since settings changed by an earlier test would
        // otherwise carry over.
        Settings::instance().update({.lang = "en", .mic = false, .sysAudio = false});
        Library::instance().setFolders({videos.filePath("images"), videos.path()});
        host.answer("loopbackStart", true);
    }
    // A fatal failure in SetUp keeps googletest from running the test body, so nothing is recorded
    // without a display.
    void SetUp() override { ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")); }

    // Records w × h at (101, 51) in `pauses` + 1 periods of `ms`, each pause lasting `pausedMs`.
    RecordingOutcome record(int w, int h, int ms, int pauses = 0, int pausedMs = 0) {
        (void)rec.start(test::monitorAt(0, 0, 1920, 1080), 101, 51, w, h);
        // Capturing begins only some time after start() returns, so the periods are timed from the
        // moment the recorder reports that it is recording.
        EXPECT_TRUE(test::spinUntil([&] { return rec.state() == RecState::recording; }, 15s));
        for (int i = 0; i < pauses; ++i) {
            QTest::qWait(ms);
            // The first toggle pauses and the second resumes. Waiting for each keeps the stages
            // from overlapping, and only the time outside the pair counts as recorded.
            test::waitFor(rec.togglePause());
            QTest::qWait(pausedMs);
            test::waitFor(rec.togglePause());
            EXPECT_EQ(rec.state(), RecState::recording);
        }
        QTest::qWait(ms);
        return test::waitFor(rec.stop());
    }
    // Only capture commands name x11grab, so joining, finishing and thumbnail runs are not
    // counted. The number equals the number of segments.
    qsizetype captureRuns() const { return stub.runs().filter("x11grab").size(); }

    test::ScriptedHost host;
    test::FfmpegStub stub;
    std::shared_ptr<const FfmpegProfile> profile;
    QTemporaryDir videos;
    // Must stay the last member: its initialiser uses the stub and the profile, and it has to be
    // destroyed before the host and the stub it works with.
    Recorder rec;
};

TEST_F(RealRecording, OddRegionGivesEvenVideoFromOneSegmentWithThumbnail) {
    const RecordingOutcome out = record(641, 481, 3000);
    ASSERT_FALSE(out.video.isEmpty()) << stub.runs().join('\n').toStdString();
    const Probe p = probe(out.video);
    // The 641x481 region loses one pixel in each direction, because yuv420p video needs even
    // sides.
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.codecs, QStringList({"video:h264"}));
    EXPECT_NEAR(p.duration, std::chrono::duration<double>(rec.elapsed()).count(), 0.7);
    EXPECT_EQ(captureRuns(), 1);
    // A single segment needs no joining, so no concat command may appear.
    EXPECT_TRUE(stub.runs().filter("concat").isEmpty());
    const QImage thumb(Capture(out.video, {}).thumb());
    EXPECT_EQ(thumb.width(), 480);
    // 640x480 scaled to a width of 480 keeps its proportions at 360.
    EXPECT_EQ(thumb.height(), 360);
    const auto& items = Library::instance().items();
    EXPECT_TRUE(!items.empty() && items.front().file() == out.video) << "the library was refreshed";
}

TEST_F(RealRecording, PausedTimeIsLeftOutOfTheJoinedVideo) {
    const RecordingOutcome out = record(320, 240, 1500, 2, 1500);
    ASSERT_FALSE(out.video.isEmpty()) << stub.runs().join('\n').toStdString();
    // Each resume starts a new capture, so two pauses give three segments, seg0 to seg2, each
    // named in exactly one command, and one join.
    EXPECT_EQ(captureRuns(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stub.runs().filter(QStringLiteral("seg%1.mp4").arg(i)).size(), 1) << i;
    EXPECT_EQ(stub.runs().filter("-f concat").size(), 1);
    const double recorded = std::chrono::duration<double>(rec.elapsed()).count();
    // Three periods of 1500 ms make 4.5 s. With the two pauses counted in, it would be 7.5 s, far
    // outside the tolerance.
    EXPECT_NEAR(recorded, 4.5, 0.5);
    // Each segment holds a little more than its recorded time (the encoder's start-up before its
    // first report, its reaction to "q"); the 3 s of pauses must not be in it.
    EXPECT_NEAR(probe(out.video).duration, recorded, 1.0);
}

TEST_F(RealRecording, SoundTracksAreMixedIntoOneAacTrack) {
    TestMicrophone mic;
    ASSERT_TRUE(mic.loaded()) << "needs a PulseAudio server";
    // The host stands in for the system sound and writes a six-second tone, longer than the
    // two-second recording, so the finished video also has to cope with surplus sound.
    host.onLoopbackStart = [](const QString& path) { test::writeSineWav(path, 6); };
    for (const bool withMic : {false, true}) {
        Settings::instance().update({.mic = withMic, .micDevice = mic.name, .sysAudio = true});
        const RecordingOutcome out = record(320, 240, 2000);
        ASSERT_FALSE(out.video.isEmpty()) << withMic << stub.runs().join('\n').toStdString();
        EXPECT_EQ(probe(out.video).codecs, QStringList({"video:h264", "audio:aac"})) << withMic;
        // The system sound alone is simply added as the track; only together with the microphone
        // does it need mixing. Both ways end in a single AAC track.
        EXPECT_EQ(stub.runs().filter("amix").size(), withMic ? 1 : 0);
    }
}

TEST_F(RealRecording, MicrophonesAreThePulseSourcesThatAreNotMonitors) {
    TestMicrophone mic;
    ASSERT_TRUE(mic.loaded()) << "needs a PulseAudio server";
    const QStringList names = test::waitFor(listMicrophones("ffmpeg", profile, 10s));
    EXPECT_TRUE(names.contains(mic.name)) << names.join(", ").toStdString();
    EXPECT_TRUE(names.filter(".monitor").isEmpty());
    // A program that cannot be started gives an empty list, not an exception.
    EXPECT_TRUE(test::waitFor(listMicrophones("/nonexistent/ffmpeg", profile, 10s)).isEmpty());
}

// The concat list quotes paths with apostrophes so that the join still finds the segments.
TEST(RecordingAssemblyRun, JoinsSegmentsInAFolderWithAnApostrophe) {
    QTemporaryDir base, videos;
    Library::instance().setFolders({videos.filePath("images"), videos.path()});
    const WorkingFolder folder(base.filePath("o'neil/rec"));
    // The folder and its parent do not exist yet, and the segments below are written straight into
    // them.
    folder.recreate();
    QStringList segments;
    for (const char* name : {"seg0.mp4", "seg1.mp4"}) {
        segments += folder.file(name);
        // Each segment is a generated clip of one second at 30 frames, so this test needs no
        // display. The segments share size, rate and codec, as joining by copying requires.
        const ProcessOutput made = test::waitFor(
            runFfmpeg("ffmpeg", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=1",
                                 "-pix_fmt", "yuv420p", "-c:v", "libx264", segments.last()}));
        ASSERT_EQ(made.exitCode, 0);
    }
    RecordingAssembly assembly("ffmpeg", {folder, segments, false, false});
    const QString video = test::waitFor(assembly.run());
    ASSERT_FALSE(video.isEmpty());
    // Two clips of one second each; a segment lost through a badly quoted path would leave about
    // 1.0.
    EXPECT_NEAR(probe(video).duration, 2.0, 0.1);
    // Once the video is complete, the working folder and its segments are removed.
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
}

}  // namespace
}  // namespace velto
