#pragma once

#include "encoder_process.h"
#include "ffmpeg_profile.h"
#include "flow_gate.h"
#include "monitor.h"
#include "native.h"
#include "recording_assembly.h"
#include "stopwatch.h"
#include "working_folder.h"

#include <QCoroTask>
#include <QLockFile>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

enum class RecState { idle, countdown, recording, paused, finishing };

// Where the recorder finds its tools and how long it waits; the defaults serve the application,
// tests choose their own.
struct RecorderOptions {
    QString ffmpeg;                                // empty: ffmpegPath()
    std::shared_ptr<const FfmpegProfile> profile;  // none: the platform's
    QString workDir;  // empty: "rec" in the data folder; a second running copy takes "rec.2" …
    std::chrono::milliseconds quitTimeout{8000};    // an encoder ignoring "q" is killed then
    std::chrono::milliseconds countdownStep{1000};  // one step of the 3-2-1 countdown
    // An encoder that has shown no frame by then is taken as stalled: it is killed and the
    // start ends with a message. A microphone listing silent that long counts as no microphone.
    // An encoder shows its first frame within about 5 s on a busy machine, 15 s on one loaded
    // tenfold: a slow machine must not be taken for a stall.
    std::chrono::milliseconds startTimeout{30000};
};

// How a stopped recording ended.
struct RecordingOutcome {
    QString video;       // the saved video; empty when none
    QString keptFolder;  // when saving failed: the folder that still holds the recorded pieces
};

// Records a rectangle of the screen into an MP4 video through ffmpeg. A recording is a sequence
// of segments, one encoder process each: pausing ends the running segment, resuming starts a
// new one. The host records the computer's sound into one WAV file meanwhile. Stopping puts the
// pieces together (RecordingAssembly).
//
// Every operation runs on the event loop. One flow at a time changes the recording (start with
// its countdown, pause, resume); stop and cancel interrupt it, end any encoder it started and
// take over, so that afterwards no encoder keeps running.
class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(RecorderOptions options = {}, QObject* parent = nullptr);

    RecState state() const { return state_; }
    // Seconds left in the countdown.
    int count() const { return count_; }
    // The localised message of the last failure; set together with the return to idle.
    const std::optional<QString>& error() const { return error_; }
    std::optional<QString> takeError() { return std::exchange(error_, std::nullopt); }
    // What a failed recording saved of its earlier segments; set together with error().
    RecordingOutcome takeFailureOutcome() { return std::exchange(failOutcome_, {}); }
    // The recorded time: from each segment's first frame to the next pause or stop.
    std::chrono::microseconds elapsed() const { return watch_.elapsed(); }

    // Records the area (desktop pixels; odd sizes are rounded down to even) of the monitor after
    // a three-second countdown. Completes when the first segment runs, failed, or the countdown
    // was cancelled. Does nothing unless idle.
    QCoro::Task<> start(Monitor monitor, int x, int y, int w, int h);
    // Pauses a running recording or resumes a paused one; ignored while one is under way.
    QCoro::Task<> togglePause();
    // Ends the recording and saves it. During the countdown it cancels, with no outcome. While a
    // failed recording is being saved, it waits for that save and returns its outcome.
    QCoro::Task<RecordingOutcome> stop();
    // Ends a recording still in its countdown (or starting its first segment): no error, and
    // the encoder it started, if any, is ended.
    QCoro::Task<> cancel();
    // Puts together what recordings cut off by a crash left in this copy's working folder and in
    // those of copies that ended, as a stop would have; each video is named by the time it was
    // recorded. The folders of copies still running are left alone. An outcome for each folder
    // that held recorded material; none while a recording is under way.
    QCoro::Task<std::vector<RecordingOutcome>> recoverLeftovers();

signals:
    void changed();

private:
    void setState(RecState state);
    QCoro::Task<> chooseMicrophone();
    QCoro::Task<bool> countDown();
    QCoro::Task<bool> startSegment();
    QCoro::Task<bool> segmentStarted(QString file);
    bool fallBack();
    SegmentSetup setup(const QString& file) const;
    QCoro::Task<> pause();
    QCoro::Task<> endEncoder();
    QCoro::Task<> endCast();
    QCoro::Task<> fail(QString message);
    QCoro::Task<RecordingOutcome> finish();
    QCoro::Task<RecordingOutcome> assemble(RecordingPieces pieces);
    void markMicrophone() const;
    QCoro::Task<RecordingOutcome> failureSave();

    RecorderOptions options_;
    RecState state_ = RecState::idle;
    int count_ = 0;
    std::optional<QString> error_;

    QRect monitor_;  // desktop pixels
    QRect area_;     // desktop pixels, even width and height
    int outputIndex_ = -1;
    bool mic_ = false;
    bool sys_ = false;
    bool loopback_ = false;
    QString micDevice_;
    ScreenFrames frames_;
    VideoCodec codec_ = VideoCodec::h264;
    WorkingFolder folder_;
    std::unique_ptr<QLockFile> folderLock_;  // held while this copy runs
    QStringList segments_;
    std::shared_ptr<EncoderProcess> proc_;
    Stopwatch watch_;
    QTimer ticker_;
    FlowGate gate_;
    // The save that fail() runs, and its outcome, which a stop arriving meanwhile returns.
    bool failSaving_ = false;
    RecordingOutcome failOutcome_;
};

}  // namespace velto
