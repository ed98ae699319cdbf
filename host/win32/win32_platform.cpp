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

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QtConcurrent>

namespace velto::host {
namespace {

using namespace win32;

class Win32Platform : public Platform, private QAbstractNativeEventFilter {
public:
    explicit Win32Platform(HostWindow& window)
        : window_(reinterpret_cast<HWND>(window.winId())),
          shaper_(window_),
          hotkeys_(window_),
          loopback_(makeCoreAudioSource) {
        applyTitleBarTheme(window_);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Win32Platform() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    ScreenGrab capture() override { return screen_.captureCursorMonitor(window_); }
    MonitorInfo cursorMonitor() override { return cursorMonitorRect(); }
    int32_t outputIndex(int32_t x, int32_t y) override { return outputIndexAt(x, y); }

    void hide(std::function<void(bool)> done) override { done(shaper_.hide()); }
    void cover(const DesktopRect& r, bool activate) override { shaper_.cover(r, activate); }
    void uncover(bool show) override { shaper_.uncover(show); }
    bool exclude(bool on) override { return shaper_.exclude(on); }
    void showFrame(const DesktopRect& r, int32_t t) override { frame_.show(r, t); }
    void hideFrame() override { frame_.hide(); }
    void foreground() override { forceForeground(window_); }

    std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>& hotkeys) override {
        return hotkeys_.replace(hotkeys);
    }
    void onHotkey(std::function<void(int32_t)> pressed) override {
        hotkeys_.onPressed(std::move(pressed));
    }

    bool copyImage(const PictureData& p) override {
        return copyImageToClipboard(window_, p.pixels.data, p.w, p.h, p.rgba);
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

    // The start waits for the recording thread's report, at most 3 s.
    void soundStart(const std::string& path, Done<bool> done) override {
        done(loopback_.start(utf8ToWide(path)));
    }
    void soundPause(bool paused) override { loopback_.setPaused(paused); }
    void soundStop(std::function<void()> done) override {
        loopback_.stop();
        done();
    }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->hwnd != window_) return false;
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) applyTitleBarTheme(window_);
        std::optional<LRESULT> handled =
            shaper_.handleMessage(msg->message, msg->wParam, msg->lParam);
        if (!handled) handled = hotkeys_.handleMessage(msg->message, msg->wParam);
        if (!handled) return false;
        *result = *handled;
        return true;
    }

    const HWND window_;
    // Receives the completions of background work; gone with the platform, so they never reach a
    // destroyed one.
    QObject context_;
    ScreenCapture screen_;
    MainWindowShaper shaper_;
    HotkeyRegistry hotkeys_;
    FrameWindow frame_;
    LoopbackRecorder loopback_;
};

}  // namespace

std::unique_ptr<Platform> createPlatform(HostWindow& window) {
    return std::make_unique<Win32Platform>(window);
}

}  // namespace velto::host
