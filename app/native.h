#pragma once

#include "bytes.h"
#include "flows/launch_request.h"
#include "method_channel.h"
#include "services/monitor.h"
#include "services/shot.h"

#include <QCoroTask>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace velto {

// A call to the host that could not give its caller a result: no host, an error or
// not-implemented reply, or a reply of the wrong kind.
class NativeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a recording's pictures come from, as the host answers before a recording.
struct ScreenFrames {
    enum class Kind {
        grabbed,  // the encoder grabs the screen itself
        piped,    // raw pictures ("bgr0", w × h, 30 a second) are read from the pipe at `path`
        refused,  // the system refused or failed to hand out the screen
    };
    Kind kind = Kind::grabbed;
    QString path;
    int w = 0;
    int h = 0;
};

// The app's half of the native channel: the only code that names a channel method.
class Native {
public:
    static constexpr const char* channelName = "velto/native";

    // Binds the wrappers to the app's end of the channel; must come before the first call.
    static void attach(channel::MethodChannel* channel);

    // The monitor under the pointer, frozen; the reply must be a map with every key of a Shot.
    static QCoro::Task<Shot> capture();
    // The rectangle and scale of the monitor under the pointer; the reply must be a map.
    static QCoro::Task<Monitor> cursorMonitor();
    // True when the host tells that the window was not on the screen, so a grab may follow at
    // once; false when the screen may still show it for a moment (or the host does not say).
    // `coverNext` tells the host that the monitor under the pointer will probably be covered once
    // it is grabbed, so that it can prepare the cover meanwhile.
    static QCoro::Task<bool> hide(bool coverNext = false);
    static QCoro::Task<> cover(int x, int y, int w, int h, bool activate = true);
    static QCoro::Task<> uncover();
    static QCoro::Task<> exclude(bool on);
    static QCoro::Task<> frame(int x, int y, int w, int h, int t);
    static QCoro::Task<> hideFrame();
    static QCoro::Task<bool> copyImage(channel::Bytes pixels, int w, int h, bool rgba = false);
    static QCoro::Task<bool> saveImage(channel::Bytes pixels, int w, int h, QString path,
                                       bool rgba = false, bool jpg = false);
    static QCoro::Task<std::map<QString, QString>> folders();
    static QCoro::Task<std::vector<bool>> hotkeys(std::vector<int> keys);
    static QCoro::Task<bool> loopbackStart(QString path);
    static QCoro::Task<> loopbackPause(bool paused);
    static QCoro::Task<> loopbackStop();
    static QCoro::Task<int> outputIndex(int x, int y);
    // Before recording the area (x, y, w, h) of the monitor (mx, my, mw, mh), desktop pixels.
    static QCoro::Task<ScreenFrames> castStart(QRect area, QRect monitor);
    static QCoro::Task<> castStop();

    // Install the handler of calls from the host, each call answered with success and null:
    // "hotkey" ids reach the first callback, and the requests of a start of the program
    // ("launch") the second. The latest callback of each kind is the one called.
    static void onHotkey(std::function<void(int id)> callback);
    static void onLaunch(std::function<void(LaunchRequest request)> callback);
    // "castEnded": the system ended the screen's cast of a recording by itself.
    static void onCastEnded(std::function<void()> callback);
    // "hotkeysFocusOnly": the hotkeys reach the program only while its window has the focus.
    static void onHotkeysFocusOnly(std::function<void()> callback);

    // The success value of a call, or NativeError.
    static QCoro::Task<channel::Value> call(QString method, channel::Value argument = {});
};

}  // namespace velto
