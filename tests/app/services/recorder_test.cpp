// The recorder's flows driven by a scripted stand-in for ffmpeg and a scripted host: fallbacks,
// failures, pause and resume, and stops and cancels at every stage.
#include "services/recorder.h"
#include "recorder_test_support.h"
#include "services/ffmpeg_run.h"
#include "services/library.h"
#include "services/linux_ffmpeg_profile.h"
#include "services/windows_ffmpeg_profile.h"
#include "settings/settings.h"
#include "support/wait_for.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::FfmpegStub;
using test::spinUntil;

// Reports a frame, waits for "q", then writes its output: serves segments and assembly alike.
const char* const recordBody = R"(echo "frame=    1 fps=0.0 q=0.0 size=       0kB" >&2
read -r -n1 _
head -c 5000 /dev/zero > "$out")";

const char* const failBody = R"(echo "[in#0 @ 0x55] Cannot open display :0, error 1." >&2
echo "Error opening input files: Input/output error" >&2
exit 1)";

QString failWhen(const char* condition) {
    return QStringLiteral("if [[ %1 ]]; then\n%2\nfi\n%3").arg(condition, failBody, recordBody);
}

class RecorderFlows : public ::testing::Test {
protected:
    RecorderFlows() {
        Settings::instance().update(
            {.lang = "en", .mic = false, .micDevice = "", .sysAudio = true});
        Library::instance().setFolders({videos.filePath("images"), videos.path()});
        host.answer("loopbackStart", true);
        host.answer("outputIndex", 0);
    }
    ~RecorderFlows() override {
        for (qint64 pid : stub ? stub->pids() : std::vector<qint64>())
            EXPECT_FALSE(test::processAlive(pid)) << "an encoder outlived the test: " << pid;
    }

    void recorder(
        const QString& body,
        std::shared_ptr<const FfmpegProfile> profile = std::make_shared<LinuxFfmpegProfile>(":0"),
        std::chrono::milliseconds countdownStep = 10ms) {
        stub = std::make_unique<FfmpegStub>(body);
        rec.reset();  // a live one would hold the working folder
        rec = std::make_unique<Recorder>(
            RecorderOptions{stub->path(), std::move(profile), workDir(), 300ms, countdownStep});
    }
    // Inside a temporary folder, so that folders kept beside it go with it.
    QString workDir() const { return work.filePath("rec"); }
    bool reaches(RecState state, std::chrono::milliseconds timeout = 5s) {
        return spinUntil([&] { return rec->state() == state; }, timeout);
    }
    // Starts a recording of a partial area and waits for its first segment.
    void startRecording() {
        (void)rec->start(test::monitorAt(0, 0, 1920, 1080), 10, 10, 641, 481);
        ASSERT_TRUE(reaches(RecState::recording));
    }
    QStringList segmentRuns() const {
        return stub->runs().filter(QRegularExpression("seg\\d\\.mp4$"));
    }

    test::ScriptedHost host;
    QTemporaryDir work, videos;
    std::unique_ptr<FfmpegStub> stub;
    std::unique_ptr<Recorder> rec;
};

TEST_F(RecorderFlows, MissingEncoderFailsInTheUsersLanguage) {
    for (const auto& [lang, message] :
         {std::pair{"en", "ffmpeg was not found."}, std::pair{"fr", "ffmpeg est introuvable."}}) {
        Settings::instance().update({.lang = QString::fromLatin1(lang)});
        Recorder r({work.filePath("missing/ffmpeg"), std::make_shared<LinuxFfmpegProfile>(":0"),
                    workDir(), 300ms, 10ms});
        test::waitFor(r.start(test::monitorAt(0, 0, 100, 100), 0, 0, 100, 100));
        EXPECT_EQ(r.state(), RecState::idle);
        EXPECT_EQ(r.error(), QString::fromUtf8(message));
    }
}

struct ChainCase {
    const char* name;
    std::shared_ptr<const FfmpegProfile> profile;
    int outputIndex;
    bool mic;
    std::vector<const char*> attempts;  // a distinguishing part of each run, in order
};

TEST_F(RecorderFlows, EncoderExitingBeforeItsFirstFrameWalksTheWholeFallbackChain) {
    const auto windows = std::make_shared<WindowsFfmpegProfile>();
    const auto linuxProfile = std::make_shared<LinuxFfmpegProfile>(":0");
    const std::vector<ChainCase> cases{
        {"windows, duplication and microphone",
         windows,
         0,
         true,
         {"ddagrab.*dshow.*h264_mf", "gdigrab.*dshow.*h264_mf", "gdigrab.*dshow.*mpeg4",
          "gdigrab.*-pix_fmt yuv420p -c:v mpeg4 -q:v 3 \\S+$"}},
        {"windows, no output index, no microphone",
         windows,
         -1,
         false,
         {"gdigrab.*h264_mf", "gdigrab.*mpeg4"}},
        {"linux with microphone",
         linuxProfile,
         0,
         true,
         {"x11grab.*pulse.*libx264", "x11grab.*pulse.*mpeg4",
          "x11grab.*-c:v mpeg4 -q:v 3 -movflags"}},
        {"linux", linuxProfile, 3, false, {"x11grab.*libx264", "x11grab.*mpeg4"}},
    };
    for (const ChainCase& c : cases) {
        Settings::instance().update({.mic = c.mic, .micDevice = "Mic"});
        host.answer("outputIndex", c.outputIndex);
        recorder(failBody, c.profile);
        test::waitFor(rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 1920, 1080));
        EXPECT_EQ(rec->state(), RecState::idle) << c.name;
        EXPECT_EQ(rec->error(),
                  "Recording could not start.\n"
                  "Error opening input files: Input/output error")
            << c.name;
        const QStringList runs = stub->runs();
        ASSERT_EQ(runs.size(), qsizetype(c.attempts.size())) << c.name;
        for (std::size_t i = 0; i < c.attempts.size(); ++i)
            EXPECT_TRUE(runs[i].contains(QRegularExpression(c.attempts[i])))
                << c.name << ": " << runs[i].toStdString();
    }
}

TEST_F(RecorderFlows, RefusedMicrophoneEndsInSoftwareEncoderWithoutMicrophoneSilently) {
    Settings::instance().update({.mic = true, .micDevice = "no such source"});
    recorder(failWhen(R"("$*" == *pulse*)"));
    startRecording();
    EXPECT_FALSE(rec->error());
    const QStringList runs = segmentRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(runs[2].contains("-c:v mpeg4") && !runs[2].contains("pulse"));
    test::waitFor(rec->stop());
}

TEST_F(RecorderFlows, FallbackHoldsForTheLaterSegments) {
    recorder(failWhen(R"("$*" == *libx264*)"));
    startRecording();
    test::waitFor(rec->togglePause());
    test::waitFor(rec->togglePause());
    ASSERT_EQ(rec->state(), RecState::recording);
    const QStringList runs = segmentRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(runs[0].contains("libx264") && runs[0].endsWith("seg0.mp4"));
    EXPECT_TRUE(runs[1].contains("mpeg4") && runs[1].endsWith("seg0.mp4"));
    EXPECT_TRUE(runs[2].contains("mpeg4") && runs[2].endsWith("seg1.mp4"))
        << "the resume starts with the encoder that worked";
    test::waitFor(rec->stop());
}

TEST_F(RecorderFlows, CountdownCountsDownThenRecords) {
    recorder(recordBody);
    std::vector<int> counts;
    QObject::connect(rec.get(), &Recorder::changed, [&] {
        if (rec->state() == RecState::countdown) counts.push_back(rec->count());
    });
    startRecording();
    // 3 first while the host is asked where the pictures come from.
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 2, 1}));
    EXPECT_EQ(host.methods(), QStringList({"castStart", "loopbackStart"}))
        << "no output index on Linux";
    EXPECT_EQ(*host.calls[1].argument.asMap()->at("path").asString(), workDir() + "/sys.wav");
    test::waitFor(rec->stop());
}

TEST_F(RecorderFlows, PauseAndResumeTwiceMakeThreeSegmentsAndCountOnlyRecordedTime) {
    recorder(recordBody);
    startRecording();
    for (int i = 0; i < 2; ++i) {
        QTest::qWait(200);
        test::waitFor(rec->togglePause());
        ASSERT_EQ(rec->state(), RecState::paused);
        const auto atPause = rec->elapsed();
        QTest::qWait(400);
        EXPECT_EQ(rec->elapsed(), atPause) << "the time stands still while paused";
        test::waitFor(rec->togglePause());
        ASSERT_EQ(rec->state(), RecState::recording);
    }
    QTest::qWait(200);
    const RecordingOutcome out = test::waitFor(rec->stop());
    EXPECT_GE(rec->elapsed(), 600ms);
    EXPECT_LT(rec->elapsed(), 1250ms) << "the 800 ms of pauses are not counted";
    QStringList names;
    for (const QString& run : segmentRuns()) names += QFileInfo(run.section(u' ', -1)).fileName();
    EXPECT_EQ(names, QStringList({"seg0.mp4", "seg1.mp4", "seg2.mp4"}));
    EXPECT_TRUE(stub->runs().filter("-f concat").size() == 1);
    EXPECT_EQ(host.methods(),
              QStringList({"castStart", "loopbackStart", "loopbackPause", "loopbackPause",
                           "loopbackPause", "loopbackPause", "loopbackStop"}));
    EXPECT_EQ(QFileInfo(out.video).dir().path(), videos.path());
    EXPECT_FALSE(QFileInfo::exists(workDir())) << "the working folder goes after saving";
}

// A Wayland desktop hands its screen over through the host: every segment reads the host's
// pictures, and they end with the recording.
TEST_F(RecorderFlows, PicturesTheHostHandsOverAreReadFromItsPipeAndEndWithTheRecording) {
    host.answer("castStart",
                channel::Map{{"path", QStringLiteral("/run/cast/frames")}, {"w", 640}, {"h", 480}});
    recorder(recordBody);
    startRecording();
    test::waitFor(rec->togglePause());
    test::waitFor(rec->togglePause());
    test::waitFor(rec->stop());
    const QStringList runs = segmentRuns();
    ASSERT_EQ(runs.size(), 2);
    for (const QString& run : runs)
        EXPECT_TRUE(
            run.contains("-f rawvideo -pix_fmt bgr0 -video_size 640x480 -framerate 30 "
                         "-i /run/cast/frames"))
            << run.toStdString();
    const channel::Map& asked = *host.calls[0].argument.asMap();
    EXPECT_EQ(std::make_tuple(*asked.at("x").asInteger(), *asked.at("w").asInteger(),
                              *asked.at("mw").asInteger()),
              std::make_tuple(10, 640, 1920))
        << "the even-sized area on its monitor";
    EXPECT_EQ(host.methods(), QStringList({"castStart", "loopbackStart", "loopbackPause",
                                           "loopbackPause", "castStop", "loopbackStop"}));
}

TEST_F(RecorderFlows, ADesktopRefusingItsScreenFailsTheRecordingBeforeAnyEncoder) {
    for (const channel::Value& refusal : {channel::Value(false), channel::Value(channel::Map{})}) {
        host.answer("castStart", refusal);
        recorder(recordBody);
        test::waitFor(rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100));
        EXPECT_EQ(rec->state(), RecState::idle);
        EXPECT_EQ(rec->error(),
                  "The screen could not be recorded: the desktop refused to share "
                  "it or cannot.");
        EXPECT_TRUE(stub->runs().isEmpty());
    }
}

// Fault mended: system sound started only at a resume would be laid under the video from its
// beginning; once it failed it stays off for the recording, and the next recording asks again.
TEST_F(RecorderFlows, SystemSoundThatDidNotStartStaysOffForTheRecording) {
    host.answer("loopbackStart", false);
    recorder(recordBody);
    startRecording();
    test::waitFor(rec->togglePause());
    host.answer("loopbackStart", true);
    test::waitFor(rec->togglePause());
    test::waitFor(rec->stop());
    EXPECT_EQ(host.methods(), QStringList({"castStart", "loopbackStart"}));
    EXPECT_TRUE(stub->runs().filter("sys.wav").isEmpty()) << "no sound in the assembly";
    startRecording();
    test::waitFor(rec->stop());
    EXPECT_EQ(host.methods(), QStringList({"castStart", "loopbackStart", "castStart",
                                           "loopbackStart", "loopbackStop"}));
}

// Fault mended: a resume that would need another encoder or input than the first segment's
// makes a segment the join cannot take: it fails instead, and the first segment is saved.
TEST_F(RecorderFlows, AResumeKeepsTheFirstSegmentsEncoderAndInputs) {
    const struct {
        const char* name;
        const char* failing;
        bool mic;
    } cases[] = {
        {"encoder", R"("$*" == *seg1.mp4 && "$*" == *libx264*)", false},
        {"microphone", R"("$*" == *seg1.mp4 && "$*" == *pulse*)", true},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Settings::instance().update({.mic = t.mic, .micDevice = "mic0"});
        recorder(failWhen(t.failing));
        startRecording();
        test::waitFor(rec->togglePause());
        test::waitFor(rec->togglePause());
        EXPECT_EQ(rec->state(), RecState::idle);
        EXPECT_TRUE(rec->error().value_or("").startsWith("Recording could not start."));
        const QStringList runs = segmentRuns();
        ASSERT_EQ(runs.size(), 2) << "no other encoder or input tried for the resume";
        EXPECT_TRUE(runs[1].endsWith("seg1.mp4"));
        EXPECT_TRUE(runs[0].contains("libx264") && runs[1].contains("libx264"));
        EXPECT_EQ(runs[0].contains("pulse"), t.mic);
        EXPECT_EQ(runs[1].contains("pulse"), t.mic);
        const RecordingOutcome saved = rec->takeFailureOutcome();
        EXPECT_TRUE(QFile::exists(saved.video)) << "the first segment is saved";
    }
}

TEST_F(RecorderFlows, MicrophoneOnWithoutDeviceTakesTheFirstListedOrNone) {
    const QString listing = R"(if [[ "$*" == *-sources* ]]; then
  printf 'Auto-detected sources for pulse:\n  vsink.monitor [Monitor] (none)\n%s\n' "$SOURCES"
  exit 0
fi
)";
    for (const auto& [sources, input] :
         {std::pair{"* usb_mic [USB] (none)", " -f pulse -i usb_mic "}, std::pair{"", ""}}) {
        qputenv("SOURCES", sources);
        Settings::instance().update({.mic = true, .micDevice = ""});
        recorder(listing + recordBody);
        startRecording();
        const QString run = segmentRuns().value(0);
        if (*input)
            EXPECT_TRUE(run.contains(input)) << run.toStdString();
        else
            EXPECT_FALSE(run.contains("pulse")) << run.toStdString();
        test::waitFor(rec->stop());
    }
    qunsetenv("SOURCES");
}

TEST_F(RecorderFlows, StopDuringCountdownStartsNoEncoder) {
    recorder(recordBody, std::make_shared<LinuxFfmpegProfile>(":0"), 200ms);
    (void)rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100);
    QTest::qWait(250);
    ASSERT_EQ(rec->state(), RecState::countdown);
    const RecordingOutcome out = test::waitFor(rec->stop());
    EXPECT_TRUE(out.video.isEmpty() && out.keptFolder.isEmpty());
    EXPECT_EQ(rec->state(), RecState::idle);
    EXPECT_FALSE(rec->error());
    QTest::qWait(800);
    EXPECT_TRUE(stub->runs().isEmpty());
    EXPECT_EQ(rec->state(), RecState::idle);
}

struct StallCase {
    const char* name;
    const char* lang;
    bool mic;          // on, with no device chosen: the start lists the microphones first
    const char* body;  // the stand-in encoder
    const char* error;
    int segmentRuns;
};

// Fault mended: an encoder (or a microphone listing) that never answers, as one waiting on a
// sound server that has just started, no longer leaves the start hanging with nothing written:
// it is killed after the limit, and the start either goes on without it or ends with a message,
// without waiting the limit out again for each fallback.
TEST_F(RecorderFlows, AStalledEncoderOrListingEndsTheStartWithinTheLimit) {
    const std::vector<StallCase> cases{
        {"encoder, en", "en", false, "exec sleep 30",
         "Recording could not start.\nffmpeg recorded nothing within 1 s. Try again in a moment.",
         1},
        {"encoder, fr", "fr", false, "exec sleep 30",
         "L'enregistrement n'a pas pu démarrer.\nffmpeg n'a rien enregistré en 1 s. Réessayez "
         "dans un instant.",
         1},
        {"listing", "en", true, R"(if [[ "$*" == *-sources* ]]; then exec sleep 30; fi
echo "frame=    1" >&2
read -r -n1 _
head -c 5000 /dev/zero > "$out")",
         nullptr, 1},
    };
    for (const StallCase& c : cases) {
        Settings::instance().update({.lang = c.lang, .mic = c.mic, .micDevice = ""});
        stub = std::make_unique<FfmpegStub>(c.body);
        rec.reset();
        RecorderOptions options{stub->path(), std::make_shared<LinuxFfmpegProfile>(":0"), workDir(),
                                300ms, 10ms};
        options.startTimeout = 500ms;
        rec = std::make_unique<Recorder>(options);
        QElapsedTimer timer;
        timer.start();
        (void)rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100);
        ASSERT_TRUE(spinUntil([&] { return rec->state() != RecState::countdown; }, 10s)) << c.name;
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
        EXPECT_EQ(segmentRuns().size(), c.segmentRuns) << c.name;
        if (c.error) {
            EXPECT_EQ(rec->state(), RecState::idle) << c.name;
            EXPECT_EQ(rec->error(), QString::fromUtf8(c.error)) << c.name;
        } else {
            EXPECT_EQ(rec->state(), RecState::recording) << c.name;
            EXPECT_FALSE(segmentRuns().value(0).contains("pulse")) << "without the microphone";
            test::waitFor(rec->stop());
        }
        for (qint64 pid : stub->pids())
            EXPECT_FALSE(test::processAlive(pid)) << c.name << ": " << pid;
    }
}

// A run of the encoder that keeps printing is slow, not stuck: only silence ends it.
TEST(FfmpegRun, OnlyASilentRunIsKilledAsStalled) {
    struct Case {
        const char* name;
        const char* script;
        bool stalled;
    };
    for (const Case& c : {Case{"prints every 0.1 s for 1 s",
                               "for i in $(seq 10); do echo . >&2; "
                               "sleep 0.1; done",
                               false},
                          Case{"prints then falls silent", "echo . >&2; exec sleep 30", true}}) {
        QElapsedTimer timer;
        timer.start();
        const ProcessOutput out =
            test::waitFor(runToExit("/bin/bash", {"-c", c.script}, std::chrono::milliseconds(400)));
        EXPECT_EQ(out.stalled, c.stalled) << c.name;
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
        if (!c.stalled) {
            EXPECT_EQ(out.exitCode, 0) << c.name;
        }
    }
}

struct StartingCase {
    const char* name;
    const char* body;  // an encoder that never reports a frame
    std::chrono::milliseconds atLeast;
};

// The encoder launched for a start is ended whether it obeys "q" or not, and nothing falls back.
TEST_F(RecorderFlows, StopWhileTheFirstSegmentStartsEndsItsEncoder) {
    const std::vector<StartingCase> cases{
        {"obeys q", "read -r -n1 _\nexit 0", 0ms},
        {"ignores q", "exec sleep 30", 250ms},
    };
    for (const StartingCase& c : cases) {
        recorder(c.body);
        (void)rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100);
        ASSERT_TRUE(spinUntil([&] { return stub->pids().size() == 1; }, 5s)) << c.name;
        QElapsedTimer timer;
        timer.start();
        test::waitFor(rec->stop());
        EXPECT_GE(timer.elapsed(), c.atLeast.count()) << c.name;
        EXPECT_EQ(rec->state(), RecState::idle) << c.name;
        EXPECT_FALSE(rec->error()) << c.name;
        EXPECT_FALSE(test::processAlive(stub->pids()[0])) << c.name;
        QTest::qWait(100);
        EXPECT_EQ(stub->runs().size(), 1) << c.name;
    }
}

TEST_F(RecorderFlows, StopWhileAResumeStartsKeepsTheEarlierSegments) {
    recorder(QStringLiteral(R"(if [[ "$*" == *seg1.mp4 ]]; then read -r -n1 _; exit 0; fi
%1)")
                 .arg(recordBody));
    startRecording();
    test::waitFor(rec->togglePause());
    (void)rec->togglePause();
    ASSERT_TRUE(spinUntil([&] { return segmentRuns().size() == 2; }, 5s));
    const RecordingOutcome out = test::waitFor(rec->stop());
    EXPECT_EQ(rec->state(), RecState::idle);
    EXPECT_FALSE(out.video.isEmpty());
    EXPECT_EQ(stub->runs().filter("-f concat").size(), 0) << "only seg0 was recorded";
    EXPECT_TRUE(stub->runs().filter("seg0.mp4 -c copy").size() == 1);
}

TEST_F(RecorderFlows, EncoderIgnoringQuitIsKilledAfterTheTimeout) {
    recorder(R"(echo "frame=    1" >&2
exec sleep 30)");
    startRecording();
    QElapsedTimer timer;
    timer.start();
    test::waitFor(rec->stop());
    EXPECT_GE(timer.elapsed(), 250) << "coarse timers may end 5 % early";
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(rec->state(), RecState::idle);
    EXPECT_FALSE(test::processAlive(stub->pids()[0]));
}

TEST_F(RecorderFlows, ResumeIsIgnoredWhileOneIsUnderWay) {
    recorder(recordBody);
    startRecording();
    test::waitFor(rec->togglePause());
    (void)rec->togglePause();
    test::waitFor(rec->togglePause());
    (void)rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100);
    ASSERT_TRUE(reaches(RecState::recording));
    EXPECT_EQ(segmentRuns().size(), 2) << "one encoder for one resume";
    test::waitFor(rec->stop());
}

// Fault mended: a resume that cannot start no longer leaves the recorded part for the next
// start to delete; it is saved, and the failure is still reported.
TEST_F(RecorderFlows, FailedResumeSavesWhatWasRecorded) {
    recorder(failWhen(R"("$*" == *seg1.mp4)"));
    startRecording();
    test::waitFor(rec->togglePause());
    test::waitFor(rec->togglePause());
    EXPECT_EQ(rec->state(), RecState::idle);
    EXPECT_TRUE(rec->error().value_or("").startsWith("Recording could not start.\n"));
    EXPECT_EQ(QDir(videos.path()).entryList({"*.mp4"}).size(), 1);
    EXPECT_EQ(host.methods().last(), "loopbackStop");
}

// Fault mended: a stop pressed while a failed resume is still saving the recording waits for
// that save and reports the video, and the next recording can start.
TEST_F(RecorderFlows, StopDuringTheSaveOfAFailedResumeReturnsTheVideo) {
    recorder(QStringLiteral(R"(if [[ "$*" == *faststart* ]]; then sleep 0.5; fi
%1)")
                 .arg(failWhen(R"("$*" == *seg1.mp4)")));
    startRecording();
    test::waitFor(rec->togglePause());
    (void)rec->togglePause();
    ASSERT_TRUE(reaches(RecState::finishing));
    const RecordingOutcome out = test::waitFor(rec->stop());
    EXPECT_EQ(rec->state(), RecState::idle);
    ASSERT_FALSE(out.video.isEmpty());
    EXPECT_TRUE(QFile::exists(out.video));
    startRecording();
    test::waitFor(rec->stop());
}

// Fault mended: the pieces of a recording that could not be saved survive the next start.
TEST_F(RecorderFlows, FailedAssemblyKeepsThePiecesAside) {
    recorder(QStringLiteral(R"(if [[ "$*" == *faststart* ]]; then exit 1; fi
%1)")
                 .arg(recordBody));
    startRecording();
    const RecordingOutcome out = test::waitFor(rec->stop());
    EXPECT_TRUE(out.video.isEmpty());
    EXPECT_TRUE(QFileInfo(out.keptFolder).fileName().startsWith("rec-"))
        << out.keptFolder.toStdString();
    EXPECT_TRUE(QFile::exists(out.keptFolder + "/seg0.mp4"));
    startRecording();
    EXPECT_TRUE(QFile::exists(out.keptFolder + "/seg0.mp4"));
    test::waitFor(rec->stop());
}

// What a crash left in the working folder: two segments with a microphone track and the
// system sound.
void leaveCrashedRecording(const QString& folder) {
    QDir().mkpath(folder);
    for (const char* name : {"seg1.mp4", "seg0.mp4", "sys.wav"}) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    QFile(QDir(folder).filePath("mic")).open(QIODevice::WriteOnly);
}

// Fault mended: a recording cut off by a crash is put together as a stop would have done, and
// the video appears in its folder only once it is whole.
TEST_F(RecorderFlows, LeftoversOfACrashAreAssembledIntoAVideo) {
    recorder(recordBody);
    leaveCrashedRecording(workDir());
    const std::vector<RecordingOutcome> outcomes = test::waitFor(rec->recoverLeftovers());
    ASSERT_EQ(outcomes.size(), 1u);
    const RecordingOutcome& out = outcomes[0];
    ASSERT_FALSE(out.video.isEmpty());
    EXPECT_EQ(QFileInfo(out.video).absolutePath(), QFileInfo(videos.path()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(out.video));
    EXPECT_FALSE(QFileInfo::exists(workDir()));
    const QStringList finals = stub->runs().filter("faststart");
    ASSERT_EQ(finals.size(), 1);
    EXPECT_TRUE(finals[0].endsWith(workDir() + "/video.mp4")) << "written in the working folder";
    EXPECT_TRUE(finals[0].contains("amix")) << "the microphone track is mixed as it would be";
    const QStringList lists = stub->runs().filter("-f concat");
    EXPECT_EQ(lists.size(), 1);
    EXPECT_EQ(rec->state(), RecState::idle);
    EXPECT_TRUE(test::waitFor(rec->recoverLeftovers()).empty()) << "nothing left";
}

// Fault mended: leftovers too small to make a video of (a segment cut off at once, a WAV with
// little more than its header) are removed, by the recovery as by a new recording, instead of
// being set aside again at every start.
TEST_F(RecorderFlows, LeftoversTooSmallToKeepAreRemoved) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> files;
    } cases[] = {
        {"tiny segment", {{"seg0.mp4", 600}}},
        {"bare wav", {{"sys.wav", 44}}},
        {"both", {{"seg0.mp4", 28}, {"sys.wav", 2000}, {"mic", 0}}},
    };
    recorder(recordBody);
    for (const bool byStart : {false, true}) {
        for (const auto& t : cases) {
            SCOPED_TRACE(std::string(t.name) + (byStart ? " at a start" : " at the recovery"));
            QDir().mkpath(workDir());
            for (const auto& [name, size] : t.files) {
                QFile f(QDir(workDir()).filePath(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(size, 'x'));
            }
            if (byStart) {
                startRecording();
                test::waitFor(rec->stop());
            } else {
                const std::vector<RecordingOutcome> outcomes =
                    test::waitFor(rec->recoverLeftovers());
                ASSERT_EQ(outcomes.size(), 1u);
                EXPECT_TRUE(outcomes[0].video.isEmpty() && outcomes[0].keptFolder.isEmpty());
                EXPECT_FALSE(QFileInfo::exists(workDir()));
            }
            EXPECT_EQ(QDir(work.path()).entryList({"rec-*"}, QDir::Dirs), QStringList());
        }
    }
}

TEST_F(RecorderFlows, LeftoversThatCannotBeAssembledAreKeptAsideNeverDeleted) {
    recorder(QStringLiteral(R"(if [[ "$*" == *faststart* ]]; then exit 1; fi
%1)")
                 .arg(recordBody));
    leaveCrashedRecording(workDir());
    const std::vector<RecordingOutcome> outcomes = test::waitFor(rec->recoverLeftovers());
    ASSERT_EQ(outcomes.size(), 1u);
    const RecordingOutcome& out = outcomes[0];
    EXPECT_TRUE(out.video.isEmpty());
    EXPECT_TRUE(QFile::exists(out.keptFolder + "/seg0.mp4")) << out.keptFolder.toStdString();

    leaveCrashedRecording(workDir());
    startRecording();
    const QStringList aside =
        QDir(work.path()).entryList({"rec-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(aside.size(), 2) << "a new recording keeps what it found aside";
    test::waitFor(rec->stop());
}

TEST_F(RecorderFlows, CancelledStartLeavesNothingToRecover) {
    recorder(recordBody, std::make_shared<LinuxFfmpegProfile>(":0"), 200ms);
    (void)rec->start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100);
    test::waitFor(rec->cancel());
    EXPECT_TRUE(test::waitFor(rec->recoverLeftovers()).empty());
    EXPECT_FALSE(QFileInfo::exists(workDir()));
}

// The lock file a copy of the program leaves beside its folder when it is killed: it names a
// process that is gone.
void leaveDeadOwnersLock(const QString& folder) {
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile lock(folder + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nvelto_capture\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
}

// Fault mended: copies of the program running at once (one per display) each record in a folder
// of their own. A copy's recovery and its start leave a running copy's segments alone, and
// recover what a copy that ended left.
TEST_F(RecorderFlows, EachRunningCopyHasItsOwnFolderAndRecoversOnlyThoseOfEndedCopies) {
    // Segments that are on disk while they are recorded, as a real encoder's are.
    recorder(QStringLiteral("head -c 5000 /dev/zero > \"$out\"\n") + recordBody);
    startRecording();
    const QString running = workDir() + "/seg0.mp4";
    ASSERT_TRUE(QFile::exists(running));
    const QString ended = work.filePath("rec.3");
    leaveCrashedRecording(ended);
    leaveDeadOwnersLock(ended);
    const QString emptied = work.filePath("rec.4");
    QDir().mkpath(emptied);
    leaveDeadOwnersLock(emptied);

    Recorder second(RecorderOptions{stub->path(), std::make_shared<LinuxFfmpegProfile>(":0"),
                                    workDir(), 300ms, 10ms});
    const std::vector<RecordingOutcome> outcomes = test::waitFor(second.recoverLeftovers());
    ASSERT_EQ(outcomes.size(), 1u) << "only the ended copy's recording";
    EXPECT_TRUE(QFile::exists(outcomes[0].video));
    EXPECT_EQ(QDir(work.path()).entryList({"rec.3*", "rec.4*"}), QStringList())
        << "the ended copies' folders and locks are gone";
    EXPECT_TRUE(QFile::exists(running)) << "the running copy's segment is left alone";

    test::waitFor(second.start(test::monitorAt(0, 0, 1920, 1080), 0, 0, 100, 100));
    ASSERT_EQ(second.state(), RecState::recording);
    EXPECT_TRUE(QFile::exists(running)) << "and is not set aside by the other copy's start";
    EXPECT_TRUE(QFile::exists(work.filePath("rec.2/seg0.mp4")));

    // Stopped at once, as two users may: each video is saved under a name of its own.
    QCoro::Task<RecordingOutcome> stopping = rec->stop();
    const RecordingOutcome other = test::waitFor(second.stop());
    const RecordingOutcome first = test::waitFor(std::move(stopping));
    EXPECT_TRUE(QFile::exists(first.video)) << first.keptFolder.toStdString();
    EXPECT_TRUE(QFile::exists(other.video)) << other.keptFolder.toStdString();
    EXPECT_NE(first.video, other.video);
}

TEST_F(RecorderFlows, NothingRecordedIsNothingToKeep) {
    recorder(R"(echo "frame=    1" >&2
read -r -n1 _)");
    startRecording();
    const RecordingOutcome out = test::waitFor(rec->stop());
    EXPECT_TRUE(out.video.isEmpty() && out.keptFolder.isEmpty());
    EXPECT_EQ(rec->state(), RecState::idle);
}

}  // namespace
}  // namespace velto
