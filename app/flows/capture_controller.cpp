#include "capture_controller.h"

#include "capture_toasts.h"
#include "detached_flow.h"
#include "hotkey_table.h"
#include "native.h"
#include "record_bar_geometry.h"
#include "same_area.h"
#include "services/image_decoder.h"
#include "services/library.h"
#include "settings/settings.h"
#include "shot_selection.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <exception>

namespace velto {
namespace {

QCoro::Task<> timerSleep(std::chrono::milliseconds wait) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
}

// The toolkit keeps each screen's desktop top-left and divides only its size by the scale.
std::vector<Monitor> toolkitMonitors() {
    std::vector<Monitor> out;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double s = screen->devicePixelRatio();
        out.emplace_back(channel::Map{{"x", g.x()},
                                      {"y", g.y()},
                                      {"w", int(std::lround(g.width() * s))},
                                      {"h", int(std::lround(g.height() * s))},
                                      {"scale", s}});
    }
    return out;
}

}  // namespace

CaptureController::CaptureController(ControllerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), recorder_(options_.recorder) {
    if (!options_.sleep) options_.sleep = timerSleep;
    if (!options_.monitors) options_.monitors = toolkitMonitors;
    connect(&recorder_, &Recorder::changed, this, &CaptureController::onRecorder);
    Native::onHotkey([this](int id) { onHotkey(id); });
    Native::onLaunch([this](const LaunchRequest& request) { onLaunch(request); });
    Native::onCastEnded([this] { onCastEnded(); });
    Native::onHotkeysFocusOnly([this] { onHotkeysFocusOnly(); });
}

// Said once, the first time the desktop turns out to keep the hotkeys from the program.
void CaptureController::onHotkeysFocusOnly() {
    Settings& settings = Settings::instance();
    if (settings.keysHintShown()) return;
    settings.update({.keysHintShown = true});
    toast(focusOnlyHotkeysText());
}

// The desktop stopped sharing the screen: what was recorded up to then is saved.
void CaptureController::onCastEnded() {
    if (stage_ == Stage::recording) runDetached(endVideo(castEndedText()), "ending the recording");
}

void CaptureController::onHotkey(int id) {
    if (id == screenshotHotkey || id == printScreenHotkey) {
        if (stage_ != Stage::recording) runDetached(newImage(), "screenshot");
    } else if (id == recordingHotkey) {
        toggleRecording();
    }
}

// A command line acts as the hotkeys do; a picture opens only where the user could open one
// from the gallery, never over a selection, a recording or a flow under way.
void CaptureController::onLaunch(const LaunchRequest& request) {
    const Settings& settings = Settings::instance();
    switch (request.kind) {
        case LaunchRequest::Kind::show:
            break;
        case LaunchRequest::Kind::screenshot:
            if (stage_ == Stage::recording) break;
            if (request.lastArea)
                runDetached(newImageOfLastArea(request.delay.value_or(settings.delay())),
                            "screenshot");
            else
                runDetached(newImage(request.mode.value_or(settings.mode()),
                                     request.delay.value_or(settings.delay())),
                            "screenshot");
            break;
        case LaunchRequest::Kind::record:
            toggleRecording();
            break;
        case LaunchRequest::Kind::open:
            if (canStart()) runDetached(openImage(request.file), "opening a picture");
            break;
    }
}

void CaptureController::toggleRecording() {
    if (stage_ == Stage::recording)
        runDetached(stopVideo(), "stopping the recording");
    else
        runDetached(newVideo(), "recording");
}

bool CaptureController::canStart() const {
    return !ending_ && !busy_ && stage_ != Stage::select && stage_ != Stage::recording;
}

bool CaptureController::canOpen() const {
    return !ending_ && !busy_ && !stopping_ && (stage_ == Stage::home || stage_ == Stage::editor);
}

void CaptureController::setStage(Stage stage) {
    stage_ = stage;
    emit changed();
}

// Where a selection or a recording returns to: the document it was started from, if any.
Stage CaptureController::restingStage() const {
    return doc_ ? Stage::editor : Stage::home;
}

QCoro::Task<> CaptureController::sleep(std::chrono::milliseconds wait) {
    co_await options_.sleep(wait);
}

QCoro::Task<> CaptureController::hideAndWait(int seconds, bool coverNext) {
    emit aboutToHide();
    const bool settled = co_await Native::hide(coverNext);
    const auto settle = settled ? std::chrono::milliseconds(0) : options_.settle;
    const auto wait = std::chrono::seconds(seconds) + settle;
    if (wait.count() > 0) co_await sleep(wait);
}

QCoro::Task<> CaptureController::newImage() {
    return newImage(Settings::instance().mode(), Settings::instance().delay());
}

QCoro::Task<> CaptureController::newImage(ShotMode mode, int delaySeconds) {
    if (!canStart()) co_return;
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });
    co_await withWindowBack(imageSteps(mode, delaySeconds));
}

QCoro::Task<> CaptureController::imageSteps(ShotMode mode, int delaySeconds) {
    const bool selecting = mode != ShotMode::full;
    co_await hideAndWait(delaySeconds, selecting);
    Shot shot = co_await Native::capture();
    if (mode == ShotMode::full)
        co_await finishImage(shot.pixels(), int(shot.w()), int(shot.h()));
    else
        co_await select(std::move(shot), false);
}

QCoro::Task<> CaptureController::newImageOfLastArea(int delaySeconds) {
    if (!canStart()) co_return;
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });
    co_await withWindowBack(lastAreaSteps(delaySeconds));
}

QCoro::Task<> CaptureController::lastAreaSteps(int delaySeconds) {
    co_await hideAndWait(delaySeconds);
    Shot shot = co_await Native::capture();
    const std::optional<QRectF> last = lastAreaInShot(shot.monitor());
    const auto area = last ? selectionInShot(*last, int(shot.w()), int(shot.h())) : std::nullopt;
    if (!area) {
        co_await select(std::move(shot), false, true);
        co_return;
    }
    channel::Bytes pixels = shot.crop(QRectF(*area));
    co_await finishImage(std::move(pixels), area->width(), area->height());
}

QCoro::Task<> CaptureController::newVideo() {
    if (!canStart()) co_return;
    if (recorder_.state() != RecState::idle) {
        toast(recorderBusyText());
        co_return;
    }
    busy_ = true;
    const auto idle = qScopeGuard([this] { busy_ = false; });
    co_await withWindowBack(videoSteps());
}

QCoro::Task<> CaptureController::videoSteps() {
    const bool selecting = !Settings::instance().videoFull();
    co_await hideAndWait(0, selecting);
    if (Settings::instance().videoFull()) {
        const Monitor m = co_await Native::cursorMonitor();
        co_await startRecording(m, int(m.x()), int(m.y()), int(m.w()), int(m.h()));
    } else {
        Shot shot = co_await Native::capture();
        co_await select(std::move(shot), true);
    }
}

// The window covers the monitor only once the overlay has been drawn, so that it never shows
// the previous page there.
QCoro::Task<> CaptureController::select(Shot shot, bool video, bool lastAreaMissing) {
    QImage image = co_await decodeBgra(shot.pixels(), int(shot.w()), int(shot.h()));
    shot_ = std::move(shot);
    shotImage_ = std::move(image);
    selectingVideo_ = video;
    lastAreaMissing_ = lastAreaMissing;
    overlayPainted_ = false;
    setStage(Stage::select);
    co_await waitForOverlay();
    if (stage_ != Stage::select || !shot_) co_return;
    co_await Native::cover(int(shot_->x()), int(shot_->y()), int(shot_->w()), int(shot_->h()));
}

QCoro::Task<> CaptureController::waitForOverlay() {
    if (overlayPainted_) co_return;
    co_await qCoro(this, &CaptureController::overlayFramePainted, options_.overlayWait);
}

void CaptureController::overlayPainted() {
    if (stage_ != Stage::select || overlayPainted_) return;
    overlayPainted_ = true;
    emit overlayFramePainted();
}

QCoro::Task<> CaptureController::selected(QRectF rect) {
    if (stage_ != Stage::select || !shot_) co_return;
    const auto area = selectionInShot(rect, int(shot_->w()), int(shot_->h()));
    if (!area) {
        co_await cancelSelect();
        co_return;
    }
    co_await withWindowBack(selectedSteps(*area));
}

QCoro::Task<> CaptureController::selectedSteps(QRect area) {
    const Shot shot = *shot_;
    if (selectingVideo_) {
        const Monitor monitor = shot.monitor();
        clearShot();
        co_await startRecording(monitor, int(shot.x()) + area.x(), int(shot.y()) + area.y(),
                                area.width(), area.height());
    } else {
        channel::Bytes pixels = shot.crop(QRectF(area));
        clearShot();
        co_await finishImage(std::move(pixels), area.width(), area.height());
    }
}

QCoro::Task<> CaptureController::cancelSelect() {
    if (stage_ != Stage::select) co_return;
    clearShot();
    setStage(restingStage());
    co_await Native::uncover();
}

void CaptureController::clearShot() {
    shotImage_ = QImage();
    shot_.reset();
}

QCoro::Task<> CaptureController::finishImage(channel::Bytes pixels, int w, int h) {
    QImage image = co_await decodeBgra(pixels, w, h);
    bool copied = false;
    if (Settings::instance().autoCopy()) copied = co_await copyImage(pixels, w, h);
    std::optional<QString> file;
    if (Settings::instance().autoSave()) file = co_await saveImage(pixels, w, h, image);
    doc_ = std::make_shared<EditorDoc>(EditorDoc{std::move(image), file});
    setStage(Stage::editor);
    co_await Native::uncover();
    if (const auto text = screenshotToastText(copied, file.has_value())) toast(*text, file);
}

// Only a clipboard that took the picture counts as copied; a failed copy does not cost the
// picture, which still opens in the editor.
QCoro::Task<bool> CaptureController::copyImage(const channel::Bytes& pixels, int w, int h) {
    try {
        co_return co_await Native::copyImage(pixels, w, h);
    } catch (const NativeError&) {
        co_return false;
    }
}

// A picture that could not be written, for want of a file name or of a host that saves it,
// stays in the editor without a file, where it can still be saved by hand.
QCoro::Task<std::optional<QString>> CaptureController::saveImage(const channel::Bytes& pixels,
                                                                 int w, int h, QImage image) {
    std::optional<QString> file;
    try {
        const QString path = co_await Library::instance().newImageFile();
        if (co_await Native::saveImage(pixels, w, h, path)) file = path;
    } catch (const std::exception&) {
        file.reset();
    }
    if (!file) image = QImage();
    QString saved = file.value_or(QString());
    runDetached(Library::instance().refreshWithThumb(std::move(image), std::move(saved)),
                "listing the captures");
    co_return file;
}

// The decode takes a while on large pictures: a flow started meanwhile wins, and the picture
// is dropped rather than forced over a selection, a recording or a hidden window.
QCoro::Task<> CaptureController::openImage(QString file) {
    QImage image;
    try {
        image = co_await decodeFile(file);
    } catch (const ImageError&) {
        if (canOpen()) toast(unreadableImageText());
        co_return;
    }
    if (!canOpen()) co_return;
    doc_ = std::make_shared<EditorDoc>(EditorDoc{std::move(image), file});
    setStage(Stage::editor);
}

void CaptureController::goHome() {
    doc_.reset();
    setStage(Stage::home);
    runDetached(Library::instance().refresh(), "listing the captures");
}

void CaptureController::setDocFile(const QString& file) {
    if (!doc_) return;
    doc_->file = file;
    emit changed();
}

void CaptureController::toast(const QString& message, const std::optional<QString>& path) {
    emit toasts(message, path);
}

// A stop or the ending that lands while the host is still setting up (a second press within
// these few answers) cancels the start: nothing is recorded and the window comes back.
QCoro::Task<> CaptureController::startRecording(Monitor monitor, int x, int y, int w, int h) {
    // The recorder may have begun putting an earlier recording together while the area was
    // chosen: refused, rather than a record bar over a recorder that never starts.
    if (recorder_.state() != RecState::idle) {
        co_await restoreWindow();
        toast(recorderBusyText());
        co_return;
    }
    recorder_.takeError();
    settingUp_ = true;
    cancelSetUp_ = false;
    const auto setUp = qScopeGuard([this] { settingUp_ = false; });
    setStage(Stage::recording);
    const QRect region(x, y, w, h);
    co_await recordingChrome(monitor, region);
    if (cancelSetUp_ || ending_) {
        co_await restoreWindow();
        co_return;
    }
    runDetached(recorder_.start(std::move(monitor), x, y, w, h), "starting the recorder");
}

// The exclusion, the ring around a region and the bar; region in desktop pixels.
QCoro::Task<> CaptureController::recordingChrome(Monitor monitor, QRect region) {
    co_await Native::exclude(true);
    const std::vector<Monitor> monitors = options_.monitors();
    const RecordingLayout layout = recordingLayout(monitor, region, monitors);
    if (layout.ring) {
        const QRect& r = *layout.ring;
        co_await Native::frame(r.x(), r.y(), r.width(), r.height(), layout.ringThickness);
    }
    const QRect& bar = layout.bar;
    co_await Native::cover(bar.x(), bar.y(), bar.width(), bar.height(), false);
}

QCoro::Task<> CaptureController::stopVideo() {
    return endVideo(std::nullopt);
}

QCoro::Task<> CaptureController::endVideo(std::optional<QString> why) {
    if (ending_ || stopping_ || stage_ != Stage::recording) co_return;
    if (settingUp_) {
        cancelSetUp_ = true;
        if (why) toast(*why);
        co_return;
    }
    stopping_ = true;
    const auto done = qScopeGuard([this] { stopping_ = false; });
    const bool counting = recorder_.state() == RecState::countdown;
    const RecordingOutcome outcome = co_await recorder_.stop();
    co_await restoreWindow();
    stopping_ = false;
    const QString lead = why ? *why + u'\n' : QString();
    if (!outcome.video.isEmpty())
        toast(lead + videoSavedText(), outcome.video);
    else if (!outcome.keptFolder.isEmpty())
        toast(lead + videoNotSavedText(), outcome.keptFolder);
    else if (!counting)
        toast(lead + videoNotSavedText());
    else if (why)
        toast(*why);
}

QCoro::Task<> CaptureController::recoverRecording() {
    const std::vector<RecordingOutcome> outcomes = co_await recorder_.recoverLeftovers();
    for (const RecordingOutcome& outcome : outcomes) {
        if (!outcome.video.isEmpty())
            toast(videoRecoveredText(), outcome.video);
        else if (!outcome.keptFolder.isEmpty())
            toast(videoNotSavedText(), outcome.keptFolder);
    }
}

// A recording still being set up never starts (the set-up sees the ending). Only a recorder
// that finishes on its own is waited for: a stop, the save of a failed recording or a recovery;
// one still counting down or recording is stopped here first.
QCoro::Task<> CaptureController::endForExit() {
    ending_ = true;
    while (recorder_.state() != RecState::idle) {
        if (!stopping_ && recorderRunning())
            co_await stopForExit();
        else
            co_await qCoro(&recorder_, &Recorder::changed);
    }
}

QCoro::Task<> CaptureController::stopForExit() {
    stopping_ = true;
    const auto done = qScopeGuard([this] { stopping_ = false; });
    [[maybe_unused]] const RecordingOutcome outcome = co_await recorder_.stop();
    try {
        co_await Native::hideFrame();
    } catch (const std::exception&) {
    }
}

bool CaptureController::recorderRunning() const {
    const RecState s = recorder_.state();
    return s == RecState::countdown || s == RecState::recording || s == RecState::paused;
}

void CaptureController::onRecorder() {
    if (stage_ != Stage::recording || recorder_.state() != RecState::idle || stopping_ ||
        !recorder_.error())
        return;
    runDetached(endFailedRecording(*recorder_.takeError(), recorder_.takeFailureOutcome()),
                "ending a failed recording");
}

// Counts as a stop under way, so that a stop pressed meanwhile finds nothing left to stop. What
// the recording saved before it failed is named, and offered to be shown.
QCoro::Task<> CaptureController::endFailedRecording(QString message, RecordingOutcome saved) {
    stopping_ = true;
    const auto done = qScopeGuard([this] { stopping_ = false; });
    co_await restoreWindow();
    stopping_ = false;
    if (!saved.video.isEmpty())
        toast(message + u'\n' + earlierPartSavedText(), saved.video);
    else if (!saved.keptFolder.isEmpty())
        toast(message + u'\n' + videoNotSavedText(), saved.keptFolder);
    else
        toast(message);
}

// A flow that fails after hiding the window brings it back before the error goes on: the user
// is never left without a window.
QCoro::Task<> CaptureController::withWindowBack(QCoro::Task<> steps) {
    std::exception_ptr failure;
    try {
        co_await std::move(steps);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    co_await restoreWindow();
    std::rethrow_exception(failure);
}

// Best effort, at the end of a recording as after a failure: a host that cannot remove the ring
// or the exclusion must not leave the window shrunk to the bar, and after a failure the original
// error is the one that goes on.
QCoro::Task<> CaptureController::restoreWindow() {
    try {
        if (stage_ == Stage::recording) {
            co_await Native::hideFrame();
            co_await Native::exclude(false);
        }
    } catch (const std::exception&) {
    }
    clearShot();
    setStage(restingStage());
    try {
        co_await Native::uncover();
    } catch (const std::exception&) {
    }
}

}  // namespace velto
