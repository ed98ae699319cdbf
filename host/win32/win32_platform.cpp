// The Windows backend: the Win32 services on the main window's native handle. The main window's
// messages reach them through the toolkit's native event filter before the toolkit handles them.
#include "clipboard_image.h"
#include "core_audio_source.h"
#include "create_platform.h"
#include "frame_window.h"
#include "host_window.h"
#include "hotkey_registry.h"
#include "known_folders.h"
#include "loopback_recorder.h"
#include "main_window_shaper.h"
#include "screen_capture.h"
#include "text_conversion.h"
#include "title_bar_theme.h"
#include "wic_image_writer.h"
#include "win32_handles.h"
#include "window_focus.h"
#include "window_messages.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent>

#include <optional>
#include <vector>

namespace velto::host {
namespace {

using namespace win32;

class Win32Platform : public Platform, private QAbstractNativeEventFilter {
public:
    explicit Win32Platform(HostWindow& window) : window_(window), loopback_(makeCoreAudioSource) {
        // One thread runs the sound recorder's starts and stops in order, off the UI thread.
        soundWorker_.setMaxThreadCount(1);
        handle();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Win32Platform() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    ScreenGrab capture() override { return screen_.captureCursorMonitor(handle()); }
    MonitorInfo cursorMonitor() override { return cursorMonitorRect(); }
    int32_t outputIndex(int32_t x, int32_t y) override { return outputIndexAt(x, y); }

    void hide(std::function<void(bool)> done) override { done(shaper().hide()); }
    void cover(const DesktopRect& r, bool activate) override { shaper().cover(r, activate); }
    void uncover(bool show) override { shaper().uncover(show); }
    bool exclude(bool on) override { return shaper().exclude(on); }
    void showFrame(const DesktopRect& r, int32_t t) override { frame_.show(r, t); }
    void hideFrame() override { frame_.hide(); }
    void foreground() override { forceForeground(handle()); }

    std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>& hotkeys) override {
        hotkeyBindings_ = hotkeys;
        return hotkeys_->replace(hotkeys);
    }
    void onHotkey(std::function<void(int32_t)> pressed) override {
        pressed_ = std::move(pressed);
        hotkeys_->onPressed(pressed_);
    }

    bool copyImage(const PictureData& p) override {
        return copyImageToClipboard(handle(), p.pixels.data, p.w, p.h, p.rgba);
    }
    // Encoded on a worker, which keeps its own reference to the pixels; the answer comes back on
    // the main thread unless the platform is gone by then.
    void saveImage(const PictureData& p, const std::string& path, bool jpg,
                   Done<bool> done) override {
        QtConcurrent::run([p, wide = utf8ToWide(path), jpg] {
            const ComApartment com(COINIT_MULTITHREADED);
            return com.ok() && saveImageFile(p.pixels.data, p.w, p.h, p.rgba, wide, jpg);
        }).then(&context_, [done = std::move(done)](bool saved) { done(saved); });
    }
    UserFolders folders() override {
        return {knownFolderUtf8(FOLDERID_Pictures), knownFolderUtf8(FOLDERID_Videos)};
    }

    // The start waits up to 3 s for the recording thread's report: on the sound worker, so the
    // countdown and the record bar go on meanwhile.
    void soundStart(const std::string& path, Done<bool> done) override {
        QtConcurrent::run(&soundWorker_, [this, wide = utf8ToWide(path)] {
            return loopback_.start(wide);
        }).then(&context_, [done = std::move(done)](bool started) { done(started); });
    }
    void soundPause(bool paused) override { loopback_.setPaused(paused); }
    void soundStop(std::function<void()> done) override {
        QtConcurrent::run(&soundWorker_, [this] {
            loopback_.stop();
        }).then(&context_, [done = std::move(done)] { done(); });
    }

private:
    // The main window's handle as it is now: the toolkit may replace the native window, and the
    // services bound to the old one then follow the new one, the hotkeys registered again.
    HWND handle() {
        const auto current = reinterpret_cast<HWND>(window_.winId());
        if (current == handle_) return current;
        handle_ = current;
        applyTitleBarTheme(current);
        shaper_.emplace(current);
        if (hotkeys_) hotkeys_->replace({});
        hotkeys_.emplace(current);
        hotkeys_->onPressed(pressed_);
        if (!hotkeyBindings_.empty()) hotkeys_->replace(hotkeyBindings_);
        return current;
    }
    MainWindowShaper& shaper() {
        handle();
        return *shaper_;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (!msg->hwnd || msg->hwnd != handle()) return false;
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) applyTitleBarTheme(msg->hwnd);
        return routeMainWindowMessage(*msg, *shaper_, *hotkeys_, result);
    }

    HostWindow& window_;
    HWND handle_ = nullptr;
    std::vector<HotkeyBinding> hotkeyBindings_;
    std::function<void(int32_t)> pressed_;
    // Receives the completions of background work; gone with the platform, so they never reach a
    // destroyed one.
    QObject context_;
    ScreenCapture screen_;
    std::optional<MainWindowShaper> shaper_;
    std::optional<HotkeyRegistry> hotkeys_;
    FrameWindow frame_;
    LoopbackRecorder loopback_;
    // Declared last, so it is gone, its work finished, before the recorder it uses.
    QThreadPool soundWorker_;
};

}  // namespace

void preparePlatform() {}

std::unique_ptr<Platform> createPlatform(HostWindow& window) {
    return std::make_unique<Win32Platform>(window);
}

}  // namespace velto::host
