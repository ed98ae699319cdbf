#pragma once

#include "editor_doc.h"
#include "launch_request.h"
#include "services/monitor.h"
#include "services/recorder.h"
#include "services/shot.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QRectF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

// The page the window shows.
enum class Stage {
    home,       // the home page
    select,     // the selection overlay over a frozen picture; the window covers that monitor
    editor,     // the editor on doc()
    recording,  // the record bar; the window is shrunk to a bar above the recorded area
};

// The waits of the flows, which tests shorten.
struct ControllerOptions {
    RecorderOptions recorder{};
    // Waits for the given time on the event loop.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep{};  // none: a timer
    // After "hide", before the screen is grabbed: lets the window leave the screen for sure (a
    // compositor may fade it out, and the windows under it must repaint). Not waited when the
    // host tells that the window was not on the screen.
    std::chrono::milliseconds settle{180};
    // The longest wait for the overlay's first frame before the window covers the monitor, so
    // that a page that never paints cannot hold the selection up.
    std::chrono::milliseconds overlayWait{1000};
    // The monitors of the desktop, where a record bar may go so as not to be recorded.
    std::function<std::vector<Monitor>()> monitors{};  // none: the screens the toolkit knows
};

// Drives the application: holds the stage, runs the screenshot and recording flows, routes the
// global hotkeys and publishes toasts. One flow, one coroutine, awaiting the host's answers.
// Rectangles named "desktop" are desktop pixels; selections are shot pixels.
class CaptureController : public QObject {
    Q_OBJECT
public:
    // Installs the hotkey handler on the native channel, which must be attached.
    explicit CaptureController(ControllerOptions options = {}, QObject* parent = nullptr);

    Stage stage() const { return stage_; }
    // The frozen monitor picture being selected on; only in stage select.
    const std::optional<Shot>& shot() const { return shot_; }
    // shot() decoded for display; null when there is no shot.
    const QImage& shotImage() const { return shotImage_; }
    bool selectingVideo() const { return selectingVideo_; }
    // The selection was opened because the last area asked for was not there to take.
    bool lastAreaMissing() const { return lastAreaMissing_; }
    // Replaced, never changed in place, by a new screenshot or openImage, so its address keys
    // the editor.
    const std::shared_ptr<EditorDoc>& doc() const { return doc_; }
    Recorder& recorder() { return recorder_; }
    bool busy() const { return busy_; }
    bool stopping() const { return stopping_; }

    // With the settings' mode and delay.
    QCoro::Task<> newImage();
    // With this mode and delay, for this screenshot only.
    QCoro::Task<> newImage(ShotMode mode, int delaySeconds);
    // Of the area last taken on the monitor under the pointer, without the overlay; the overlay
    // opens in mode rect, saying so, when that monitor keeps no area for its present geometry.
    QCoro::Task<> newImageOfLastArea(int delaySeconds);
    QCoro::Task<> newVideo();
    // rect in shot pixels.
    QCoro::Task<> selected(QRectF rect);
    QCoro::Task<> cancelSelect();
    QCoro::Task<> stopVideo();
    QCoro::Task<> openImage(QString file);
    // Puts together the recordings that a crash cut off, and tells the user where each went.
    QCoro::Task<> recoverRecording();
    // Before the program exits: a recording under way is stopped and saved as a stop saves it
    // (one still counting down is cancelled), and any save under way is waited for. Nothing
    // starts afterwards; the window is left as it is.
    QCoro::Task<> endForExit();
    void goHome();
    // The document now belongs to file (saved under a new name): notifies without a new document,
    // so the editor keeps its state while the title follows.
    void setDocFile(const QString& file);
    void toast(const QString& message, const std::optional<QString>& path = std::nullopt);

    // Called by the page once the overlay has been drawn for the current shot.
    void overlayPainted();

signals:
    void changed();
    // A toast to show; with a path the toast offers to show the file in its folder.
    void toasts(const QString& message, const std::optional<QString>& path);
    void overlayFramePainted();
    // A flow is about to hide the window; what the pages have open over it must go.
    void aboutToHide();

private:
    bool canStart() const;
    bool canOpen() const;
    bool recorderRunning() const;
    void onHotkey(int id);
    void onLaunch(const LaunchRequest& request);
    void onCastEnded();
    void onHotkeysFocusOnly();
    // Stops and saves the recording; `why` leads its toast when the recording did not end at
    // the user's word.
    QCoro::Task<> endVideo(std::optional<QString> why);
    void toggleRecording();
    void setStage(Stage stage);
    Stage restingStage() const;
    QCoro::Task<> sleep(std::chrono::milliseconds wait);
    // `coverNext`: the grab that follows will probably be shown in the selection overlay.
    QCoro::Task<> hideAndWait(int seconds, bool coverNext = false);
    QCoro::Task<> imageSteps(ShotMode mode, int delaySeconds);
    QCoro::Task<> lastAreaSteps(int delaySeconds);
    QCoro::Task<> videoSteps();
    QCoro::Task<> select(Shot shot, bool video, bool lastAreaMissing = false);
    QCoro::Task<> waitForOverlay();
    QCoro::Task<> selectedSteps(QRect area);
    QCoro::Task<> finishImage(channel::Bytes pixels, int w, int h);
    QCoro::Task<bool> copyImage(const channel::Bytes& pixels, int w, int h);
    QCoro::Task<std::optional<QString>> saveImage(const channel::Bytes& pixels, int w, int h,
                                                  QImage image);
    void clearShot();
    QCoro::Task<> startRecording(Monitor monitor, int x, int y, int w, int h);
    QCoro::Task<> recordingChrome(Monitor monitor, QRect region);
    QCoro::Task<> stopForExit();
    void onRecorder();
    QCoro::Task<> endFailedRecording(QString message, RecordingOutcome saved);
    QCoro::Task<> withWindowBack(QCoro::Task<> steps);
    QCoro::Task<> restoreWindow();

    ControllerOptions options_;
    Stage stage_ = Stage::home;
    std::optional<Shot> shot_;
    QImage shotImage_;
    bool selectingVideo_ = false;
    bool lastAreaMissing_ = false;
    bool overlayPainted_ = false;
    std::shared_ptr<EditorDoc> doc_;
    Recorder recorder_;
    bool busy_ = false;
    bool stopping_ = false;
    bool ending_ = false;
    // A recording's host set-up is under way; a stop meanwhile cancels it.
    bool settingUp_ = false;
    bool cancelSetUp_ = false;
};

}  // namespace velto
