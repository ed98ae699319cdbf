/*
 * Answers the app's calls on the native channel in an X11 session. The constructor registers the
 * handlers on the bridge by name; a handler reads its arguments, hands them to the member that
 * does the work and replies with a Value, which is empty where there is nothing to tell. The
 * handlers are coroutines, so hiding, saving and the sound calls can wait for their work without
 * blocking the thread that runs them. Hotkeys travel the other way, from the grabber to the app
 * through the bridge.
 */
#include "clipboard_writer.h"
#include "frame_window.h"
#include "host_services.h"
#include "host_window.h"
#include "hotkey_grabber.h"
#include "image_file_writer.h"
#include "known_folders.h"
#include "loopback_recorder.h"
#include "main_window_shaper.h"
#include "native_bridge.h"
#include "screen_capture.h"
#include "window_focus.h"
#include "xcb_display.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>

namespace velto::host {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// The device pixel ratio the toolkit uses on a monitor: the scale the app converts with.
double scaleOf(const std::string& monitorName) {
    // Matches the monitor by its output name. An unknown name gets the primary screen's ratio, and
    // 1.0 stands in when there is no screen either, so the caller always has a factor to convert
    // with.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->name().toStdString() == monitorName) return s->devicePixelRatio();
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

// Takes the result by value so that the pixels, the one large part, can be moved into the reply
// instead of copied.
Value captureReply(CaptureResult r) {
    List windows;
    windows.reserve(r.windows.size());
    for (int32_t v : r.windows) windows.emplace_back(v);
    return Map{{"x", r.x},
               {"y", r.y},
               {"w", r.w},
               {"h", r.h},
               {"scale", r.scale},
               {"cx", r.cx},
               {"cy", r.cy},
               {"pixels", channel::Bytes(std::move(r.pixels))},
               {"windows", std::move(windows)}};
}

// Replies are built outside the coroutine bodies: GCC 12 destroys braced-list temporaries inside
// coroutines twice.
Value monitorReply(const MonitorRect& m) {
    return Map{{"x", m.x}, {"y", m.y}, {"w", m.w}, {"h", m.h}, {"scale", m.scale}};
}

Value foldersReply() {
    return Map{{"pictures", knownFolder(KnownFolder::pictures)},
               {"videos", knownFolder(KnownFolder::videos)}};
}

// The picture of a picture call, when its pixels hold at least w × h × 4 bytes.
std::optional<Picture> pictureOf(const CallArgs& args) {
    // Absent pixels become an empty byte block, so the size check below turns such a call down as
    // well. A 300 × 100 picture needs at least 120000 bytes.
    Picture picture{args.bytes("pixels").value_or(channel::Bytes()), int(args.integer("w")),
                    int(args.integer("h")), args.boolean("rgba", false)};
    if (!holdsPixels(picture)) return std::nullopt;
    return picture;
}

// The Linux (X11, PulseAudio) services behind the channel methods.
class X11Services : public HostServices {
public:
    X11Services(NativeBridge& bridge, HostWindow& window);

private:
    void addWindowMethods(NativeBridge& bridge);
    void addScreenMethods(NativeBridge& bridge);
    void addFileMethods(NativeBridge& bridge);
    void addSoundMethods(NativeBridge& bridge);
    std::vector<bool> replaceHotkeys(const CallArgs& args);
    QFuture<bool> saveInBackground(const CallArgs& args);

    HostWindow& window_;
    // Declared before the shaper, which is constructed with a reference to it: members are built
    // in the order of their declaration.
    XcbDisplay display_;
    MainWindowShaper shaper_;
    FrameWindow frame_;
    HotkeyGrabber hotkeys_;
    ScreenCapture screen_{scaleOf};
    // Shared by the clipboard and by saveInBackground, which is how a save can use the PNG of a
    // picture just copied. It has to stay declared before clipboard_, which is built with it.
    SharedPng png_;
    ClipboardWriter clipboard_{png_};
    ImageFileWriter files_;
    LoopbackRecorder loopback_;
};

X11Services::X11Services(NativeBridge& bridge, HostWindow& window)
    : window_(window), shaper_(window, display_) {
    // The grabber is also the receiver, so the connection ends with it. The bridge is held by
    // reference and has to outlive the grabber.
    QObject::connect(&hotkeys_, &HotkeyGrabber::hotkey, &hotkeys_,
                     [&bridge](int32_t id) { bridge.sendHotkey(id); });
    addWindowMethods(bridge);
    addScreenMethods(bridge);
    addFileMethods(bridge);
    addSoundMethods(bridge);
}

void X11Services::addWindowMethods(NativeBridge& bridge) {
    // The reply goes out only once the shaper has finished hiding, so the app can start its own
    // wait from there.
    bridge.addMethod("hide", [this](const CallArgs&) -> QCoro::Task<Value> {
        co_await shaper_.hide();
        co_return Value();
    });
    bridge.addMethod("cover", [this](const CallArgs& args) -> QCoro::Task<Value> {
        shaper_.cover({args.integer("x"), args.integer("y"), args.integer("w"), args.integer("h")},
                      args.boolean("activate", true));
        co_return Value();
    });
    bridge.addMethod("uncover", [this](const CallArgs& args) -> QCoro::Task<Value> {
        shaper_.uncover(args.boolean("show", true));
        co_return Value();
    });
    // X11 has no way to leave one window out of other clients' screen grabs.
    bridge.addMethod("exclude", [](const CallArgs&) -> QCoro::Task<Value> { co_return false; });
    bridge.addMethod("foreground", [this](const CallArgs&) -> QCoro::Task<Value> {
        forceForeground(nativeId(window_));
        co_return Value();
    });
    bridge.addMethod("frame", [this](const CallArgs& args) -> QCoro::Task<Value> {
        // A call without "show" takes the frame down; the thickness falls back to 3.
        if (args.boolean("show", false))
            frame_.show(args.integer("x"), args.integer("y"), args.integer("w"), args.integer("h"),
                        args.integer("t", 3));
        else
            frame_.hide();
        co_return Value();
    });
    bridge.addMethod("hotkeys", [this](const CallArgs& args) -> QCoro::Task<Value> {
        // The reply holds one boolean for each whole triple of the request, in the request's
        // order.
        List reply;
        for (bool ok : replaceHotkeys(args)) reply.emplace_back(ok);
        co_return reply;
    });
}

// Items that are not integers make their triple fail; the others are registered as given.
// Encodes and writes on workers; the futures keep their own reference to the pixels. A PNG of
// the picture just copied is not encoded again. Built outside the coroutine: GCC 12 destroys a
// closure temporary inside a co_await expression twice.
QFuture<bool> X11Services::saveInBackground(const CallArgs& args) {
    const auto picture = pictureOf(args);
    // A picture that fails its size check gives a finished future holding false, so the caller
    // waits the same way in both cases and no worker is started.
    if (!picture) return QtFuture::makeReadyFuture(false);
    const QString path = args.string("path");
    if (args.boolean("jpg", false)) {
        // The closure takes its own Picture and path, because args belongs to the call and the
        // worker runs after this method has returned.
        return QtConcurrent::run([this, picture = *picture, path] {
            return files_.saveJpeg(picture.pixels.data(), picture.w, picture.h, picture.rgba, path);
        });
    }
    // The Async launch puts the disk write on a pool thread, whichever thread finishes the
    // encoding.
    return png_.png(*picture).then(QtFuture::Launch::Async, [path](const QByteArray& file) {
        return ImageFileWriter::write(file, path);
    });
}

// Hands the grabber only the complete triples, then spreads its results back over the triples of
// the request. With the keys 1, 2, 65, 2, none, 66 the grabber gets 1, 2, 65; if that grab works,
// the reply is true, false.
std::vector<bool> X11Services::replaceHotkeys(const CallArgs& args) {
    const auto keys = args.integers("keys").value_or(std::vector<std::optional<int32_t>>{});
    std::vector<int32_t> valid;
    std::vector<bool> complete;
    // Steps through whole triples; one or two values left at the end are dropped and get no entry
    // in the reply.
    for (size_t i = 0; i + 3 <= keys.size(); i += 3) {
        const bool ok = keys[i] && keys[i + 1] && keys[i + 2];
        complete.push_back(ok);
        if (ok) valid.insert(valid.end(), {*keys[i], *keys[i + 1], *keys[i + 2]});
    }
    const std::vector<bool> grabbed = hotkeys_.replace(valid);
    std::vector<bool> reply;
    size_t next = 0;
    // The index moves on only for a triple that was handed over, since the && stops before next++
    // for the others. Advancing it for each triple would give later hotkeys the result of an
    // earlier one. The bound check makes a short answer from the grabber count as failure.
    for (bool ok : complete) reply.push_back(ok && next < grabbed.size() && grabbed[next++]);
    return reply;
}

void X11Services::addScreenMethods(NativeBridge& bridge) {
    bridge.addMethod("capture", [this](const CallArgs&) -> QCoro::Task<Value> {
        co_return captureReply(screen_.captureCursorMonitor(nativeId(window_)));
    });
    bridge.addMethod("cursorMonitor", [this](const CallArgs&) -> QCoro::Task<Value> {
        co_return monitorReply(screen_.cursorMonitorRect());
    });
    bridge.addMethod("outputIndex", [](const CallArgs& args) -> QCoro::Task<Value> {
        co_return ScreenCapture::outputIndexAt(args.integer("x"), args.integer("y"));
    });
}

void X11Services::addFileMethods(NativeBridge& bridge) {
    bridge.addMethod("copyImage", [this](const CallArgs& args) -> QCoro::Task<Value> {
        const auto picture = pictureOf(args);
        // The clipboard is not touched when the picture is missing or too short; the reply is then
        // false.
        const bool copied = picture && clipboard_.copyImage(*picture);
        co_return copied;
    });
    // Encoding a 4K picture takes about 0.1 s: it runs on a worker so the window keeps painting.
    bridge.addMethod("saveImage", [this](const CallArgs& args) -> QCoro::Task<Value> {
        // The future is a named local, and the work behind it is started by a plain method, so the
        // co_await expression holds no closure.
        QFuture<bool> saving = saveInBackground(args);
        const bool saved = co_await saving;
        co_return saved;
    });
    bridge.addMethod("folders",
                     [](const CallArgs&) -> QCoro::Task<Value> { co_return foldersReply(); });
}

void X11Services::addSoundMethods(NativeBridge& bridge) {
    bridge.addMethod("loopbackStart", [this](const CallArgs& args) -> QCoro::Task<Value> {
        const QString path = args.string("path");
        QCoro::Task<bool> starting = loopback_.start(path);
        // The reply waits until the recorder tells whether it has started, so a true answer means
        // that start() reported success.
        const bool started = co_await starting;
        co_return started;
    });
    bridge.addMethod("loopbackPause", [this](const CallArgs& args) -> QCoro::Task<Value> {
        loopback_.setPaused(args.boolean("paused", false));
        co_return Value();
    });
    bridge.addMethod("loopbackStop", [this](const CallArgs&) -> QCoro::Task<Value> {
        // The reply is held back until the recorder has finished stopping.
        co_await loopback_.stop();
        co_return Value();
    });
}

}  // namespace

// The handlers registered by the constructor point at the returned object, so the caller has to
// keep it for as long as the bridge can deliver calls.
std::unique_ptr<HostServices> startHostServices(NativeBridge& bridge, HostWindow& window) {
    return std::make_unique<X11Services>(bridge, window);
}

}  // namespace velto::host
