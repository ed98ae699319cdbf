#include "recorder.h"

#include "ffmpeg_path.h"
#include "folder_claim.h"
#include "library.h"
#include "microphone_list.h"
#include "native.h"
#include "recording_assembly.h"
#include "recording_recovery.h"
#include "settings/data_dir.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace velto {
namespace {

using namespace std::chrono_literals;

// The host's answers the recording can do without: a failed call counts as the negative answer.
QCoro::Task<int> hostOutputIndex(QPoint origin) {
    try {
        co_return co_await Native::outputIndex(origin.x(), origin.y());
    } catch (const NativeError&) {
        co_return -1;
    }
}

QCoro::Task<bool> hostLoopbackStart(QString path) {
    try {
        co_return co_await Native::loopbackStart(std::move(path));
    } catch (const NativeError&) {
        co_return false;
    }
}

QCoro::Task<> hostLoopbackPause(bool paused) {
    try {
        co_await Native::loopbackPause(paused);
    } catch (const NativeError&) {
    }
}

QCoro::Task<> hostLoopbackStop() {
    try {
        co_await Native::loopbackStop();
    } catch (const NativeError&) {
    }
}

// Hosts that do not know the call have their encoder grab the screen.
QCoro::Task<ScreenFrames> hostCastStart(QRect area, QRect monitor) {
    try {
        co_return co_await Native::castStart(area, monitor);
    } catch (const NativeError&) {
        co_return ScreenFrames{};
    }
}

QCoro::Task<> hostCastStop() {
    try {
        co_await Native::castStop();
    } catch (const NativeError&) {
    }
}

QCoro::Task<> refreshLibrary() {
    try {
        co_await Library::instance().refresh();
    } catch (const std::exception&) {
    }
}

RecorderOptions withDefaults(RecorderOptions o) {
    if (!o.profile) o.profile = platformFfmpegProfile();
    if (o.ffmpeg.isEmpty())
        o.ffmpeg =
            ffmpegPathIn(QCoreApplication::applicationDirPath(), o.profile->executableName());
    if (o.workDir.isEmpty()) o.workDir = QDir(dataDir()).filePath(QStringLiteral("rec"));
    return o;
}

QRect rectOf(const Monitor& m) {
    return QRect(int(m.x()), int(m.y()), int(m.w()), int(m.h()));
}

bool hasMaterial(const std::optional<RecordingPieces>& pieces) {
    return pieces && RecordingAssembly(QString(), *pieces).hasMaterial();
}

QString couldNotStart(const QString& lastLine) {
    const QString message =
        velto::tr("L'enregistrement n'a pas pu démarrer.", "Recording could not start.");
    return lastLine.isEmpty() ? message : message + u'\n' + lastLine;
}

// What the user can do about an encoder that stalled: the cause is often passing (a sound
// server still starting, a machine too busy).
QString stalledLine(std::chrono::milliseconds limit) {
    const int seconds = int(std::max<qint64>(1, (limit.count() + 999) / 1000));
    return velto::tr("ffmpeg n'a rien enregistré en %1 s. Réessayez dans un instant.",
                     "ffmpeg recorded nothing within %1 s. Try again in a moment.")
        .arg(seconds);
}

}  // namespace

Recorder::Recorder(RecorderOptions options, QObject* parent)
    : QObject(parent), options_(withDefaults(std::move(options))) {
    ClaimedFolder claim = claimFolder(options_.workDir);
    folder_ = WorkingFolder(claim.path);
    folderLock_ = std::move(claim.lock);
    ticker_.setInterval(250ms);
    connect(&ticker_, &QTimer::timeout, this, &Recorder::changed);
}

void Recorder::setState(RecState state) {
    state_ = state;
    emit changed();
}

// The state is countdown from the first step, so that a stop while the host and the microphone
// list are asked cancels the start.
QCoro::Task<> Recorder::start(Monitor monitor, int x, int y, int w, int h) {
    if (state_ != RecState::idle) co_return;
    const auto pass = gate_.enter();
    if (!pass) co_return;
    state_ = RecState::countdown;
    count_ = 3;
    error_.reset();
    monitor_ = rectOf(monitor);
    area_ = QRect(x, y, w & ~1, h & ~1);
    co_await chooseMicrophone();
    sys_ = Settings::instance().sysAudio();
    loopback_ = false;
    outputIndex_ = -1;
    if (options_.profile->hasOutputInput())
        outputIndex_ = co_await hostOutputIndex(monitor_.topLeft());
    if (gate_.interrupted()) co_return;
    // Before the countdown: a desktop may ask the user first which screen to share, and the
    // countdown's first step shows meanwhile.
    emit changed();
    frames_ = co_await hostCastStart(area_, monitor_);
    if (gate_.interrupted()) co_return;
    if (frames_.kind == ScreenFrames::Kind::refused) {
        co_await fail(
            velto::tr("L'écran n'a pas pu être enregistré : le bureau a refusé de le "
                      "partager ou ne sait pas le faire.",
                      "The screen could not be recorded: the desktop refused to share "
                      "it or cannot."));
        co_return;
    }
    codec_ = VideoCodec::h264;
    // Never deleted by the next recording: what a crash left stays for the user to find, unless
    // it is too small to make a video of, as the assembly judges.
    if (hasMaterial(leftoverPieces(folder_))) folder_.keepAside(QDateTime::currentDateTime());
    folder_.recreate();
    segments_.clear();
    watch_.reset();
    const bool counted = co_await countDown();
    if (!counted) co_return;
    const bool started = co_await startSegment();
    if (started) ticker_.start();
}

QCoro::Task<> Recorder::chooseMicrophone() {
    mic_ = Settings::instance().mic();
    micDevice_ = Settings::instance().micDevice();
    if (!mic_ || !micDevice_.isEmpty()) co_return;
    const QStringList names =
        co_await listMicrophones(options_.ffmpeg, options_.profile, options_.startTimeout);
    mic_ = !names.isEmpty();
    if (mic_) micDevice_ = names.first();
}

// Listeners see 3, 2 and 1, one step each.
QCoro::Task<bool> Recorder::countDown() {
    while (count_ > 0) {
        emit changed();
        const bool slept = co_await gate_.sleep(options_.countdownStep);
        if (!slept) co_return false;
        --count_;
    }
    co_return true;
}

// Starts encoders along the fallback chain until one reports a frame. An interrupter ends the
// encoder it finds in proc_; one launched meanwhile is ended here.
QCoro::Task<bool> Recorder::startSegment() {
    const bool resuming = !segments_.isEmpty();
    for (;;) {
        const QString file = folder_.file(QStringLiteral("seg%1.mp4").arg(segments_.size()));
        const auto encoder = std::make_shared<EncoderProcess>();
        const bool launched =
            co_await encoder->start(options_.ffmpeg, options_.profile->segmentArgs(setup(file)));
        if (gate_.interrupted()) {
            if (launched) co_await encoder->quit(options_.quitTimeout);
            co_return false;
        }
        if (!launched) {
            co_await fail(velto::tr("ffmpeg est introuvable.", "ffmpeg was not found."));
            co_return false;
        }
        proc_ = encoder;
        const bool started = co_await encoder->firstFrame(options_.startTimeout);
        if (gate_.interrupted()) co_return false;
        if (started) {
            const bool running = co_await segmentStarted(file);
            co_return running;
        }
        proc_.reset();
        // A stall is no fault of the encoder or the inputs chosen, and waiting it out again for
        // each fallback would keep the user waiting for minutes: the user tries again instead.
        if (encoder->stalled()) {
            co_await fail(couldNotStart(stalledLine(options_.startTimeout)));
            co_return false;
        }
        // A resume keeps the first segment's encoder and inputs: the pieces are joined without
        // re-encoding, which takes only segments alike.
        if (resuming || !fallBack()) {
            co_await fail(couldNotStart(encoder->diagnostics().lastLine()));
            co_return false;
        }
    }
}

// System sound that did not start stays off for the recording: started at a resume, it would
// be laid under the video from its beginning.
QCoro::Task<bool> Recorder::segmentStarted(QString file) {
    segments_ += file;
    markMicrophone();
    if (sys_ && loopback_) {
        co_await hostLoopbackPause(false);
    } else if (sys_) {
        loopback_ = co_await hostLoopbackStart(folder_.file(QStringLiteral("sys.wav")));
        sys_ = loopback_;
    }
    if (gate_.interrupted()) co_return false;
    watch_.start();
    setState(RecState::recording);
    co_return true;
}

// Best input and encoder first, then the plain software path, then no microphone. Chosen for the
// first segment only: the later segments of the recording keep it.
bool Recorder::fallBack() {
    if (options_.profile->hasOutputInput() && outputIndex_ >= 0) {
        outputIndex_ = -1;
        return true;
    }
    if (codec_ == VideoCodec::h264) {
        codec_ = VideoCodec::mpeg4;
        return true;
    }
    if (!mic_) return false;
    mic_ = false;
    return true;
}

SegmentSetup Recorder::setup(const QString& file) const {
    SegmentSetup s{monitor_, area_, outputIndex_, codec_, mic_, micDevice_, file, {}, {}};
    if (frames_.kind == ScreenFrames::Kind::piped) {
        s.frames = frames_.path;
        s.framesSize = QSize(frames_.w, frames_.h);
    }
    return s;
}

QCoro::Task<> Recorder::togglePause() {
    if (state_ != RecState::recording && state_ != RecState::paused) co_return;
    const auto pass = gate_.enter();
    if (!pass) co_return;
    if (state_ == RecState::recording)
        co_await pause();
    else
        co_await startSegment();
}

QCoro::Task<> Recorder::pause() {
    watch_.stop();
    if (loopback_) co_await hostLoopbackPause(true);
    if (gate_.interrupted()) co_return;
    setState(RecState::paused);
    co_await endEncoder();
}

QCoro::Task<RecordingOutcome> Recorder::stop() {
    if (state_ == RecState::countdown) {
        co_await cancel();
        co_return RecordingOutcome{};
    }
    if (failSaving_) {
        RecordingOutcome saved = co_await failureSave();
        co_return saved;
    }
    if (state_ != RecState::recording && state_ != RecState::paused) co_return RecordingOutcome{};
    gate_.interrupt();
    watch_.stop();
    ticker_.stop();
    setState(RecState::finishing);
    co_await endEncoder();
    co_await gate_.settled();
    const RecordingOutcome outcome = co_await finish();
    setState(RecState::idle);
    if (!outcome.video.isEmpty()) co_await refreshLibrary();
    co_return outcome;
}

// What a cancelled start recorded is thrown away, so that it is never taken for the leftovers of
// a crash.
QCoro::Task<> Recorder::cancel() {
    if (state_ != RecState::countdown) co_return;
    gate_.interrupt();
    co_await endEncoder();
    co_await gate_.settled();
    co_await endCast();
    if (loopback_) {
        loopback_ = false;
        co_await hostLoopbackStop();
    }
    if (state_ != RecState::countdown) co_return;
    folder_.remove();
    setState(RecState::idle);
}

// Another copy's folder is held while it is put together, so that a copy starting meanwhile
// takes a folder of its own; with nothing recorded in it, it is removed.
QCoro::Task<std::vector<RecordingOutcome>> Recorder::recoverLeftovers() {
    std::vector<RecordingOutcome> outcomes;
    if (state_ != RecState::idle) co_return outcomes;
    std::vector<std::pair<RecordingPieces, std::unique_ptr<QLockFile>>> found;
    const QString own = QFileInfo(folder_.path()).absoluteFilePath();
    for (const QString& path : folderSeries(options_.workDir)) {
        const bool mine = QFileInfo(path).absoluteFilePath() == own;
        std::unique_ptr<QLockFile> lock = mine ? nullptr : lockFolder(path);
        if (!mine && !lock) continue;
        const WorkingFolder folder(path);
        std::optional<RecordingPieces> pieces = leftoverPieces(folder);
        if (pieces)
            found.emplace_back(std::move(*pieces), std::move(lock));
        else if (!mine)
            folder.remove();
    }
    if (found.empty()) co_return outcomes;
    setState(RecState::finishing);
    for (auto& [pieces, lock] : found) outcomes.push_back(co_await assemble(std::move(pieces)));
    found.clear();
    setState(RecState::idle);
    const bool saved = std::any_of(outcomes.begin(), outcomes.end(),
                                   [](const RecordingOutcome& o) { return !o.video.isEmpty(); });
    if (saved) co_await refreshLibrary();
    co_return outcomes;
}

void Recorder::markMicrophone() const {
    QFile marker(folder_.file(QLatin1String(micMarker)));
    if (mic_)
        marker.open(QIODevice::WriteOnly);
    else
        marker.remove();
}

// Sends "q" to the running segment's encoder and waits for it, killing it after the timeout.
QCoro::Task<> Recorder::endEncoder() {
    const auto encoder = std::exchange(proc_, nullptr);
    if (encoder) co_await encoder->quit(options_.quitTimeout);
}

// The pictures the system handed over end with the recording's last encoder.
QCoro::Task<> Recorder::endCast() {
    if (std::exchange(frames_, ScreenFrames{}).kind == ScreenFrames::Kind::grabbed) co_return;
    co_await hostCastStop();
}

// A recording that fails after segments were recorded, when a resume cannot start, still saves
// what it holds rather than leaving it for the next start to delete.
QCoro::Task<> Recorder::fail(QString message) {
    watch_.stop();
    ticker_.stop();
    co_await endCast();
    if (!segments_.isEmpty()) {
        failSaving_ = true;
        failOutcome_ = {};
        setState(RecState::finishing);
        const RecordingOutcome saved = co_await finish();
        failOutcome_ = saved;
        if (!saved.video.isEmpty()) co_await refreshLibrary();
        failSaving_ = false;
    }
    error_ = std::move(message);
    setState(RecState::idle);
}

// The idle state comes only once the save and the library listing are done.
QCoro::Task<RecordingOutcome> Recorder::failureSave() {
    while (state_ != RecState::idle) co_await qCoro(this, &Recorder::changed);
    co_return std::exchange(failOutcome_, {});
}

// The host has closed "sys.wav" once loopbackStop has answered. A failed assembly keeps the
// pieces in a folder of their own.
QCoro::Task<RecordingOutcome> Recorder::finish() {
    co_await endCast();
    if (loopback_) co_await hostLoopbackStop();
    const RecordingPieces pieces{folder_, segments_, loopback_, mic_};
    RecordingOutcome outcome = co_await assemble(pieces);
    co_return outcome;
}

QCoro::Task<RecordingOutcome> Recorder::assemble(RecordingPieces pieces) {
    const WorkingFolder folder = pieces.folder;
    RecordingAssembly assembly(options_.ffmpeg, std::move(pieces));
    QString video;
    try {
        video = co_await assembly.run();
    } catch (const std::exception&) {
    }
    if (!video.isEmpty()) co_return RecordingOutcome{video, {}};
    if (assembly.hasMaterial())
        co_return RecordingOutcome{{}, folder.keepAside(QDateTime::currentDateTime())};
    // Nothing worth keeping: left in place, it would be set aside again at every start.
    folder.remove();
    co_return RecordingOutcome{};
}

}  // namespace velto
