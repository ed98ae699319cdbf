/*
 * Turns typed calls into messages on the host's method channel, and the host's messages into
 * callbacks. An outgoing call packs its arguments into a map and passes through Native::call,
 * which throws unless the host reports success; the wrappers then read the reply as the kind they
 * need. Incoming messages reach one shared handler, which answers first and then picks a stored
 * callback by method name. The channel pointer and the callbacks are shared by the whole file
 * without a lock, and attach has to come before both calls and callback registration.
 */
#include "native.h"

#include <limits>

namespace velto {
namespace {

using channel::Map;
using channel::Reply;
using channel::Value;

// Not owned: the channel must outlive every call made through it.
channel::MethodChannel* theChannel = nullptr;

// Anything but a boolean true, a null reply included, reads as false.
bool isTrue(const Value& v) {
    return v.asBool() && *v.asBool();
}

Value area(int x, int y, int w, int h) {
    return Map{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

}  // namespace

// Installs no call handler: the on... functions do that on the channel attached at the time, so
// they must run after this.
void Native::attach(channel::MethodChannel* channel) {
    theChannel = channel;
}

// Both parameters are taken by value because the coroutine may be suspended long after the
// caller's own variables are gone.
QCoro::Task<Value> Native::call(QString method, Value argument) {
    // Thrown inside a coroutine, so the caller meets it when it awaits the task, not when it makes
    // the call.
    if (!theChannel) throw NativeError("the native channel is not attached");
    // The method name is not moved, as the error texts below still need it.
    const Reply reply = co_await theChannel->invoke(method, std::move(argument));
    switch (reply.kind) {
        case Reply::Kind::success:
            co_return reply.value;
        case Reply::Kind::error:
            throw NativeError(QStringLiteral("%1 failed: %2 %3")
                                  .arg(method, reply.errorCode, reply.errorMessage)
                                  .toStdString());
        case Reply::Kind::notImplemented:
            break;
    }
    throw NativeError(
        QStringLiteral("%1 is not implemented by the host").arg(method).toStdString());
}

QCoro::Task<Shot> Native::capture() {
    const Value reply = co_await call(QStringLiteral("capture"));
    co_return Shot(reply);
}

QCoro::Task<Monitor> Native::cursorMonitor() {
    const Value reply = co_await call(QStringLiteral("cursorMonitor"));
    co_return Monitor(reply);
}

// The wrappers below build their arguments outside any coroutine body and hand them to one of
// these: GCC 12 destroys braced-list temporaries inside coroutines twice.
QCoro::Task<> callVoid(QString method, Value argument = {}) {
    // The reply's value is dropped, but an error or unimplemented reply still throws to whoever
    // awaits.
    co_await Native::call(std::move(method), std::move(argument));
}

QCoro::Task<bool> callBool(QString method, Value argument) {
    const Value reply = co_await Native::call(std::move(method), std::move(argument));
    co_return isTrue(reply);
}

QCoro::Task<bool> Native::hide(bool coverNext) {
    // Without a cover the argument is null rather than a map with cover set to false.
    return callBool(QStringLiteral("hide"), coverNext ? Value(Map{{"cover", true}}) : Value());
}

QCoro::Task<> Native::cover(int x, int y, int w, int h, bool activate) {
    // Copies the map out within this statement: the temporary Value dies at its end, and a kept
    // pointer from asMap would dangle.
    Map m = *area(x, y, w, h).asMap();
    m.emplace("activate", activate);
    return callVoid(QStringLiteral("cover"), std::move(m));
}

QCoro::Task<> Native::uncover() {
    return callVoid(QStringLiteral("uncover"), Map{{"show", true}});
}

QCoro::Task<> Native::exclude(bool on) {
    return callVoid(QStringLiteral("exclude"), Map{{"on", on}});
}

// Shares the host method "frame" with hideFrame; the "show" entry tells the two apart.
QCoro::Task<> Native::frame(int x, int y, int w, int h, int t) {
    Map m = *area(x, y, w, h).asMap();
    m.emplace("show", true);
    m.emplace("t", t);
    return callVoid(QStringLiteral("frame"), std::move(m));
}

QCoro::Task<> Native::hideFrame() {
    return callVoid(QStringLiteral("frame"), Map{{"show", false}});
}

// The result is the host's own answer, so false is a normal outcome to handle, while a failed call
// throws.
QCoro::Task<bool> Native::copyImage(channel::Bytes pixels, int w, int h, bool rgba) {
    return callBool(QStringLiteral("copyImage"),
                    Map{{"pixels", std::move(pixels)}, {"w", w}, {"h", h}, {"rgba", rgba}});
}

QCoro::Task<bool> Native::saveImage(channel::Bytes pixels, int w, int h, QString path, bool rgba,
                                    bool jpg) {
    return callBool(QStringLiteral("saveImage"), Map{{"pixels", std::move(pixels)},
                                                     {"w", w},
                                                     {"h", h},
                                                     {"path", std::move(path)},
                                                     {"rgba", rgba},
                                                     {"jpg", jpg}});
}

QCoro::Task<std::map<QString, QString>> Native::folders() {
    const Value reply = co_await call(QStringLiteral("folders"));
    // Points into the reply, which therefore has to stay alive until the loop is done.
    const Map* m = reply.asMap();
    if (!m) throw NativeError("folders: the reply is not a map");
    std::map<QString, QString> out;
    // Entries whose value is not text are left out, so a caller must be ready for a missing key.
    for (const auto& [key, value] : *m)
        if (const QString* s = value.asString()) out.emplace(key, *s);
    co_return out;
}

namespace {

// Gives one flag for each item of the host's list, in its order; an item that is not a boolean
// counts as false.
QCoro::Task<std::vector<bool>> hotkeyReply(Value argument) {
    const Value reply = co_await Native::call(QStringLiteral("hotkeys"), std::move(argument));
    const channel::List* items = reply.asList();
    if (!items) throw NativeError("hotkeys: the reply is not a list");
    std::vector<bool> out;
    for (const Value& v : *items) out.push_back(isTrue(v));
    co_return out;
}

QCoro::Task<int> integerReply(QString method, Value argument) {
    // The method name is copied here because the message below uses it again.
    const Value reply = co_await Native::call(method, std::move(argument));
    const auto i = reply.asInteger();
    if (!i) throw NativeError((method + ": the reply is not an integer").toStdString());
    co_return static_cast<int>(*i);
}

}  // namespace

QCoro::Task<std::vector<bool>> Native::hotkeys(std::vector<int> keys) {
    channel::List list;
    // The numbers stay one flat list, so the host has to split it into groups of three itself.
    for (int k : keys) list.emplace_back(Value::integer(k));
    return hotkeyReply(Map{{"keys", std::move(list)}});
}

QCoro::Task<bool> Native::loopbackStart(QString path) {
    return callBool(QStringLiteral("loopbackStart"), Map{{"path", std::move(path)}});
}

QCoro::Task<> Native::loopbackPause(bool paused) {
    return callVoid(QStringLiteral("loopbackPause"), Map{{"paused", paused}});
}

QCoro::Task<> Native::loopbackStop() {
    return callVoid(QStringLiteral("loopbackStop"));
}

QCoro::Task<int> Native::outputIndex(int x, int y) {
    // Unlike the yes-or-no calls, a reply of the wrong kind throws here, as no integer could stand
    // for a missing answer.
    return integerReply(QStringLiteral("outputIndex"), Map{{"x", x}, {"y", y}});
}

namespace {

// A positive integer of the map at key, else 0.
int64_t positiveField(const Map& m, const char* key) {
    const auto it = m.find(QString::fromLatin1(key));
    if (it == m.end()) return 0;
    const std::optional<int64_t> v = it->second.asInteger();
    // The upper limit lets screenFramesOf narrow the result to int without loss, and 0 can mean
    // "missing" because no valid size is 0.
    return v && *v > 0 && *v <= std::numeric_limits<int>::max() ? *v : 0;
}

// Sorts the reply into three cases: null means the encoder grabs the screen itself, a map with a
// path and two positive sizes means a pipe, and everything else counts as refused. A map with a
// path, w = 1920 and h = 0 is therefore refused.
ScreenFrames screenFramesOf(const Value& reply) {
    if (reply.isNull()) return {};
    const ScreenFrames refused{ScreenFrames::Kind::refused, {}, 0, 0};
    const Map* m = reply.asMap();
    if (!m) return refused;
    const auto path = m->find(QStringLiteral("path"));
    const int64_t w = positiveField(*m, "w");
    const int64_t h = positiveField(*m, "h");
    // The order matters: the iterator is compared with the end before it is read, and the text is
    // tested for null before isEmpty.
    if (path == m->end() || !path->second.asString() || path->second.asString()->isEmpty() ||
        w == 0 || h == 0)
        return refused;
    return {ScreenFrames::Kind::piped, *path->second.asString(), int(w), int(h)};
}

QCoro::Task<ScreenFrames> castReply(Value argument) {
    const Value reply = co_await Native::call(QStringLiteral("castStart"), std::move(argument));
    co_return screenFramesOf(reply);
}

}  // namespace

QCoro::Task<ScreenFrames> Native::castStart(QRect area, QRect monitor) {
    return castReply(Map{{"x", area.x()},
                         {"y", area.y()},
                         {"w", area.width()},
                         {"h", area.height()},
                         {"mx", monitor.x()},
                         {"my", monitor.y()},
                         {"mw", monitor.width()},
                         {"mh", monitor.height()}});
}

QCoro::Task<> Native::castStop() {
    return callVoid(QStringLiteral("castStop"));
}

namespace {

// Each stays empty until its on... function sets it, and the handler tests for that before
// calling.
std::function<void(int id)> hotkeyCallback;
std::function<void(LaunchRequest)> launchCallback;
std::function<void()> castEndedCallback;
std::function<void()> focusOnlyCallback;

// Knows nothing of "last", which the caller tests for separately.
std::optional<ShotMode> shotModeNamed(const QString& name) {
    if (name == QLatin1String("rect")) return ShotMode::rect;
    if (name == QLatin1String("window")) return ShotMode::window;
    if (name == QLatin1String("full")) return ShotMode::full;
    return std::nullopt;
}

// The host checks a request before it sends it; what does not read as one here is dropped.
std::optional<LaunchRequest> launchRequest(const Value& argument) {
    const Value* action = argument.find(QStringLiteral("action"));
    const QString* name = action ? action->asString() : nullptr;
    if (!name) return std::nullopt;
    LaunchRequest request;
    if (*name == QLatin1String("screenshot")) {
        request.kind = LaunchRequest::Kind::screenshot;
        // "window" sets the mode, "last" sets lastArea and leaves the mode empty, and an unknown
        // name drops the whole request. Without this entry both keep their defaults.
        if (const Value* mode = argument.find(QStringLiteral("mode"))) {
            const QString* text = mode->asString();
            request.lastArea = text && *text == QLatin1String("last");
            request.mode = text ? shotModeNamed(*text) : std::nullopt;
            if (!request.mode && !request.lastArea) return std::nullopt;
        }
        // An absent delay leaves the field empty, which differs from an explicit 0; a value such
        // as 4 drops the request instead of being rounded.
        if (const Value* delay = argument.find(QStringLiteral("delay"))) {
            const auto seconds = delay->asInteger();
            if (!seconds || (*seconds != 0 && *seconds != 3 && *seconds != 5 && *seconds != 10))
                return std::nullopt;
            request.delay = int(*seconds);
        }
    } else if (*name == QLatin1String("record")) {
        request.kind = LaunchRequest::Kind::record;
    } else if (*name == QLatin1String("open")) {
        const Value* file = argument.find(QStringLiteral("file"));
        const QString* path = file ? file->asString() : nullptr;
        if (!path || path->isEmpty()) return std::nullopt;
        request.kind = LaunchRequest::Kind::open;
        request.file = *path;
    } else if (*name != QLatin1String("show")) {
        // "show" needs no branch of its own, since a new request already has that kind; other
        // names end here.
        return std::nullopt;
    }
    return request;
}

void handleHostCall(channel::MethodCall call, channel::MethodChannel::Respond respond) {
    // Answered before any callback runs, so the host does not wait for the app's work. It also
    // means success says nothing about whether the call was understood or a request was dropped.
    respond(Reply::success({}));
    if (call.method == QLatin1String("hotkey")) {
        const auto id = call.argument.asInteger();
        // The id is passed on unchecked against the known hotkeys, so the callback must cope with
        // others.
        if (id && hotkeyCallback) hotkeyCallback(static_cast<int>(*id));
    } else if (call.method == QLatin1String("launch")) {
        auto request = launchRequest(call.argument);
        if (request && launchCallback) launchCallback(std::move(*request));
    } else if (call.method == QLatin1String("castEnded")) {
        if (castEndedCallback) castEndedCallback();
    } else if (call.method == QLatin1String("hotkeysFocusOnly")) {
        if (focusOnlyCallback) focusOnlyCallback();
    }
}

}  // namespace

void Native::onHotkey(std::function<void(int id)> callback) {
    // Stored before the handler is installed, so that a call arriving right afterwards finds it.
    hotkeyCallback = std::move(callback);
    // The same handler serves all four kinds, so installing it again changes nothing for the
    // others. With no channel attached the callback is merely stored, until a later registration
    // installs the handler.
    if (theChannel) theChannel->setCallHandler(handleHostCall);
}

void Native::onLaunch(std::function<void(LaunchRequest request)> callback) {
    launchCallback = std::move(callback);
    if (theChannel) theChannel->setCallHandler(handleHostCall);
}

void Native::onCastEnded(std::function<void()> callback) {
    castEndedCallback = std::move(callback);
    if (theChannel) theChannel->setCallHandler(handleHostCall);
}

void Native::onHotkeysFocusOnly(std::function<void()> callback) {
    // An empty function passed here switches the notification off, as the handler skips empty
    // callbacks.
    focusOnlyCallback = std::move(callback);
    if (theChannel) theChannel->setCallHandler(handleHostCall);
}

}  // namespace velto
