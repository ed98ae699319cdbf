#include "host/x11/loopback_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTimer>

#include "support/wait_for.h"
#include "tests/host/wav_reader.h"
#include "tests/host/x11/pulse_test_support.h"

// LoopbackRecorderTest records from the PulseAudio server the environment names (PULSE_SERVER
// or the user's runtime folder) and only checks the files' timing and sizes, which other
// programs playing on it cannot change. Tests that look at the recorded sound, need a known
// sample format or kill the server each start a server of their own, so that tests running in
// parallel neither disturb them nor hear their tones.

namespace velto::host {
namespace {

using namespace std::chrono_literals;
using test::readWav;
using test::WavContents;

constexpr double kToneHz = 440.0;
// How far a file's duration may stray from the time measured around it on a loaded machine.
constexpr double kDurationSlack = 0.2;

void runEventLoopFor(std::chrono::milliseconds duration) {
    velto::test::waitFor(QCoro::sleepFor(duration));
}

double seconds(const QElapsedTimer& timer) {
    return double(timer.elapsed()) / 1000.0;
}

float peak(const std::vector<float>& samples) {
    float largest = 0.0f;
    for (float sample : samples) largest = std::max(largest, std::abs(sample));
    return largest;
}

class LoopbackRecorderTest : public testing::Test {
protected:
    QString path(const QString& name = "sys.wav") const { return dir_.filePath(name); }

    // The file, which must be complete: both size fields agree with its length.
    static WavContents completeFile(const QString& file) {
        const auto wav = readWav(file);
        EXPECT_TRUE(wav) << file.toStdString();
        if (!wav) return {};
        EXPECT_TRUE(wav->sizesConsistent()) << file.toStdString();
        return *wav;
    }

    QTemporaryDir dir_;
};

// A server of the test's own, named by PULSE_SERVER for the recorder and for paplay.
class OwnServerLoopbackRecorderTest : public LoopbackRecorderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::writeToneWav(tonePath(), kToneHz, 0.6));
        startServer("");
    }

    void startServer(const QString& sinkArguments) {
        environment_.reset();
        server_.emplace(sinkArguments);
        ASSERT_TRUE(server_->isRunning());
        environment_.emplace(server_->serverString());
    }

    QString tonePath() const { return dir_.filePath("tone.wav"); }

    std::optional<test::PrivatePulseServer> server_;
    std::optional<test::ScopedPulseServer> environment_;
};

TEST_F(LoopbackRecorderTest, StopWithNothingRecordingCompletesWithoutWaiting) {
    LoopbackRecorder recorder;
    EXPECT_TRUE(recorder.stop().isReady());

    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    velto::test::waitFor(recorder.stop());
    EXPECT_TRUE(recorder.stop().isReady());
    completeFile(path());
}

TEST_F(LoopbackRecorderTest, AnotherStartCompletesTheRunningFile) {
    LoopbackRecorder recorder;
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path("first.wav"))));
    runEventLoopFor(600ms);
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path("second.wav"))));
    runEventLoopFor(600ms);

    // The same path again: the file is completed, then written anew from the start.
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path("second.wav"))));
    runEventLoopFor(200ms);
    velto::test::waitFor(recorder.stop());

    EXPECT_NEAR(completeFile(path("first.wav")).seconds(), 0.6, kDurationSlack);
    EXPECT_NEAR(completeFile(path("second.wav")).seconds(), 0.2, kDurationSlack);
}

TEST_F(LoopbackRecorderTest, DestroyingTheRecorderCompletesTheFile) {
    auto recorder = std::make_unique<LoopbackRecorder>();
    ASSERT_TRUE(velto::test::waitFor(recorder->start(path())));
    runEventLoopFor(400ms);
    recorder.reset();

    EXPECT_NEAR(completeFile(path()).seconds(), 0.4, kDurationSlack);
}

TEST_F(LoopbackRecorderTest, StartFailsWithoutAFileWhenTheFolderIsMissing) {
    LoopbackRecorder recorder;
    const QString missing = dir_.filePath("missing/sys.wav");
    EXPECT_FALSE(velto::test::waitFor(recorder.start(missing)));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(recorder.stop().isReady());
}

TEST_F(LoopbackRecorderTest, StartFailsAtOnceWithoutAServer) {
    test::ScopedPulseServer nowhere("unix:" + dir_.filePath("no-server"));
    LoopbackRecorder recorder;
    QElapsedTimer starting;
    starting.start();
    EXPECT_FALSE(velto::test::waitFor(recorder.start(path())));
    EXPECT_LT(starting.elapsed(), 1000);
    EXPECT_FALSE(QFile::exists(path()));
}

// A socket that takes the connection but never answers: the start gives up after 3 s while the
// event loop keeps running, and the thread, told to stop, ends without a file.
TEST_F(LoopbackRecorderTest, StartGivesUpOnASilentServerWithoutBlockingTheEventLoop) {
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir_.filePath("silent")));
    test::ScopedPulseServer server("unix:" + silent.fullServerName());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10ms);

    LoopbackRecorder recorder;
    QElapsedTimer starting;
    starting.start();
    EXPECT_FALSE(velto::test::waitFor(recorder.start(path())));
    EXPECT_GE(starting.elapsed(), 3000);
    EXPECT_LT(starting.elapsed(), 4500);
    EXPECT_GT(ticks, 100);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(OwnServerLoopbackRecorderTest, RecordsWhatPlays) {
    LoopbackRecorder recorder;
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    ASSERT_TRUE(test::playWav(tonePath()));
    velto::test::waitFor(recorder.stop());

    const WavContents wav = completeFile(path());
    EXPECT_EQ(wav.formatTag, 0xFFFE);
    const auto samples = wav.firstChannel();
    EXPECT_NEAR(test::dominantFrequency(samples, wav.sampleRate, 100, 2000, 5), kToneHz, 5);
    EXPECT_GT(peak(samples), 0.4f);
}

TEST_F(OwnServerLoopbackRecorderTest, RecordsInTheSinksOwnFormat) {
    startServer("format=float32le rate=48000 channels=2");
    LoopbackRecorder recorder;
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    ASSERT_TRUE(test::playWav(tonePath()));
    velto::test::waitFor(recorder.stop());

    const WavContents wav = completeFile(path());
    EXPECT_EQ(wav.encoding, 3) << "IEEE float";
    EXPECT_EQ(wav.bitsPerSample, 32);
    EXPECT_EQ(wav.sampleRate, 48000u);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_NEAR(test::dominantFrequency(wav.firstChannel(), 48000, 100, 2000, 5), kToneHz, 5);
}

TEST_F(OwnServerLoopbackRecorderTest, RecordsSilenceWhileNothingPlays) {
    LoopbackRecorder recorder;
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    QElapsedTimer recording;
    recording.start();
    runEventLoopFor(1000ms);
    velto::test::waitFor(recorder.stop());

    const WavContents wav = completeFile(path());
    EXPECT_NEAR(wav.seconds(), seconds(recording), kDurationSlack);
    EXPECT_EQ(peak(wav.firstChannel()), 0.0f);
}

TEST_F(OwnServerLoopbackRecorderTest, PauseLeavesThePausedStretchOut) {
    LoopbackRecorder recorder;
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    QElapsedTimer recording, paused;
    recording.start();
    runEventLoopFor(500ms);

    recorder.setPaused(true);
    paused.start();
    ASSERT_TRUE(test::playWav(tonePath()));
    runEventLoopFor(200ms);
    recorder.setPaused(false);
    const double pausedFor = seconds(paused);

    runEventLoopFor(500ms);
    velto::test::waitFor(recorder.stop());

    const WavContents wav = completeFile(path());
    EXPECT_NEAR(wav.seconds(), seconds(recording) - pausedFor, kDurationSlack);
    EXPECT_LT(peak(wav.firstChannel()), 0.01f) << "the tone played only while paused";
}

// The thread notices the server is gone, completes the file and ends; stop only collects it.
TEST_F(OwnServerLoopbackRecorderTest, ServerGoingAwayCompletesTheFile) {
    LoopbackRecorder recorder;
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    runEventLoopFor(400ms);
    server_->kill();
    runEventLoopFor(300ms);

    EXPECT_NEAR(completeFile(path()).seconds(), 0.4, kDurationSlack);
    EXPECT_TRUE(recorder.stop().isReady());
}

// A file that reaches the size limit ends the recording by itself, valid and cut at a frame.
TEST_F(OwnServerLoopbackRecorderTest, FullFileEndsTheRecording) {
    startServer("format=s16le rate=44100 channels=2");
    const uint32_t quarterSecond = 44100 / 4 * 4;
    LoopbackRecorder recorder(20 + 40 + quarterSecond + 2);
    ASSERT_TRUE(velto::test::waitFor(recorder.start(path())));
    runEventLoopFor(800ms);

    EXPECT_EQ(completeFile(path()).dataSize, quarterSecond);
    EXPECT_TRUE(recorder.stop().isReady());
}

}  // namespace
}  // namespace velto::host
