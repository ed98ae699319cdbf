// The Linux backend: X11 for the screen, windows, hotkeys and clipboard, PulseAudio for the
// system sound.
#include "x11_platform.h"
#include "clipboard_writer.h"
#include "frame_window.h"
#include "host_window.h"
#include "hotkey_grabber.h"
#include "image_file_writer.h"
#include "known_folders.h"
#include "loopback_recorder.h"
#include "main_window_shaper.h"
#include "screen_capture.h"
#include "window_focus.h"
#include "xcb_display.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>

namespace velto::host {
namespace {

// The device pixel ratio the toolkit uses on a monitor: the scale the app converts with.
double scaleOf(const std::string& monitorName) {
    for (const QScreen* s : QGuiApplication::screens())
        if (s->name().toStdString() == monitorName) return s->devicePixelRatio();
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

Picture pictureOf(const PictureData& p) {
    return {channel::Bytes::external(p.pixels.data, qsizetype(p.pixels.size), p.pixels.keepAlive),
            p.w, p.h, p.rgba};
}

class X11Platform : public Platform {
public:
    explicit X11Platform(HostWindow& window) : window_(window), shaper_(window, display_) {
        QObject::connect(&hotkeys_, &HotkeyGrabber::hotkey, &hotkeys_, [this](int32_t id) {
            if (hotkeyPressed_) hotkeyPressed_(id);
        });
    }

    ScreenGrab capture() override {
        CaptureResult r = screen_.captureCursorMonitor(nativeId(window_));
        auto pixels = ScreenGrabber::handOut(std::move(r.pixels));
        const PixelView view{reinterpret_cast<const uint8_t*>(pixels->constData()),
                             size_t(pixels->size()), pixels};
        return {{{r.x, r.y, r.w, r.h}, r.scale}, r.cx, r.cy, view, std::move(r.windows)};
    }
    MonitorInfo cursorMonitor() override {
        const MonitorRect m = screen_.cursorMonitorRect();
        return {{m.x, m.y, m.w, m.h}, m.scale};
    }
    int32_t outputIndex(int32_t x, int32_t y) override {
        return ScreenCapture::outputIndexAt(x, y);
    }

    void hide(std::function<void(bool)> done) override { hideThen(std::move(done)); }
    // X11 places windows in 16-bit coordinates; what lies outside cannot be covered.
    void cover(const DesktopRect& r, bool activate) override {
        const DesktopRect placeable = r.intersected({-32768, -32768, 65535, 65535});
        if (placeable.empty()) return;
        shaper_.cover(QRect(placeable.x, placeable.y, placeable.w, placeable.h), activate);
    }
    void expectCover() override {
        const MonitorRect m = screen_.cursorMonitorRect();
        shaper_.prepareCover(QRect(m.x, m.y, m.w, m.h));
    }
    void uncover(bool show) override { shaper_.uncover(show); }
    // X11 has no way to leave one window out of other clients' screen grabs.
    bool exclude(bool) override { return false; }
    void showFrame(const DesktopRect& r, int32_t t) override { frame_.show(r.x, r.y, r.w, r.h, t); }
    void hideFrame() override { frame_.hide(); }
    void foreground() override { forceForeground(nativeId(window_)); }

    std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>& hotkeys) override {
        std::vector<int32_t> flat;
        for (const HotkeyBinding& h : hotkeys) flat.insert(flat.end(), {h.id, h.modifiers, h.key});
        return hotkeys_.replace(flat);
    }
    void onHotkey(std::function<void(int32_t)> pressed) override {
        hotkeyPressed_ = std::move(pressed);
    }

    bool copyImage(const PictureData& picture) override {
        return clipboard_.copyImage(pictureOf(picture));
    }
    void handOverClipboard(std::function<void()> done) override {
        clipboard_.handOver(std::move(done));
    }
    void saveImage(const PictureData& picture, const std::string& path, bool jpg,
                   Done<bool> done) override {
        saveInBackground(pictureOf(picture), QString::fromStdString(path), jpg)
            .then(&context_, [done = std::move(done)](bool saved) { done(saved); });
    }
    UserFolders folders() override {
        return {knownFolder(KnownFolder::pictures).toStdString(),
                knownFolder(KnownFolder::videos).toStdString()};
    }

    void soundStart(const std::string& path, Done<bool> done) override {
        startSound(QString::fromStdString(path), std::move(done));
    }
    void soundPause(bool paused) override { loopback_.setPaused(paused); }
    void soundStop(std::function<void()> done) override { stopSound(std::move(done)); }

private:
    QCoro::Task<> hideThen(std::function<void(bool)> done) {
        const bool settled = co_await shaper_.hide();
        done(settled);
    }
    QCoro::Task<> startSound(QString path, Done<bool> done) {
        QCoro::Task<bool> starting = loopback_.start(path);
        const bool started = co_await starting;
        done(started);
    }
    QCoro::Task<> stopSound(std::function<void()> done) {
        co_await loopback_.stop();
        done();
    }
    // Encodes and writes on workers; the futures keep their own reference to the pixels. A PNG
    // of the picture just copied is not encoded again.
    QFuture<bool> saveInBackground(const Picture& picture, const QString& path, bool jpg) {
        if (jpg) {
            return QtConcurrent::run([files = files_, picture, path] {
                return files->saveJpeg(picture.pixels.data(), picture.w, picture.h, picture.rgba,
                                       path);
            });
        }
        return png_.png(picture).then(QtFuture::Launch::Async, [path](const QByteArray& file) {
            return ImageFileWriter::write(file, path);
        });
    }

    HostWindow& window_;
    // Receives the completions of background work; gone with the platform, so they never
    // reach a destroyed one.
    QObject context_;
    XcbDisplay display_;
    MainWindowShaper shaper_;
    FrameWindow frame_;
    std::function<void(int32_t)> hotkeyPressed_;
    HotkeyGrabber hotkeys_;
    ScreenCapture screen_{scaleOf};
    SharedPng png_;
    ClipboardWriter clipboard_{png_};
    // Shared with the worker that writes a JPEG, which may outlive the platform.
    std::shared_ptr<ImageFileWriter> files_ = std::make_shared<ImageFileWriter>();
    LoopbackRecorder loopback_;
};

}  // namespace

std::unique_ptr<Platform> createX11Platform(HostWindow& window) {
    return std::make_unique<X11Platform>(window);
}

}  // namespace velto::host
