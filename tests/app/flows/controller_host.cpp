/*
 * Plays the host's side of the native channel inside the test process, over a connected pair of
 * messengers. Calls made through Native travel from the app's end to the host's end, where the
 * handler records them and either answers from the script or parks the responder until release.
 * Notifications such as hotkeys go the other way. Sleeps are replaced by a log that notes the
 * wished time and returns quickly or on a signal. Replies have to be scripted before the call
 * arrives, or before release for a held method.
 */
#include "controller_host.h"

#include "native.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

#include <stdexcept>

namespace velto::test {

using channel::MethodCall;
using channel::MethodChannel;
using channel::Reply;

ControllerHost::ControllerHost()
    : pair_(channel::Messenger::createPair()),
      app_(*pair_.first, Native::channelName),
      host_(*pair_.second, Native::channelName) {
    // Native keeps using this end until the destructor detaches it, so only one such host can be
    // attached at a time.
    Native::attach(&app_);
    host_.setCallHandler([this](MethodCall call, MethodChannel::Respond respond) {
        // Copied first, because the call is moved into the record on the next line and its name is
        // still needed below.
        const QString method = call.method;
        calls.push_back(std::move(call));
        if (held.contains(method)) {
            waiting_.emplace_back(method, std::move(respond));
        } else {
            const auto it = replies.find(method);
            respond(it == replies.end() ? Reply::success({}) : it->second);
        }
        // Emitted last, so a listener already finds the call recorded and its answer sent or
        // parked.
        emit called(method);
    });
}

void ControllerHost::release(const QString& method) {
    // Lifted before answering, so later calls of this method are answered directly.
    held.removeAll(method);
    // The parked list is taken out first: the loop puts other methods back into waiting_, in their
    // old order, which would upset a walk over that same vector.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [name, respond] : waiting) {
        if (name != method) {
            waiting_.emplace_back(name, std::move(respond));
            continue;
        }
        const auto it = replies.find(name);
        respond(it == replies.end() ? Reply::success({}) : it->second);
    }
}

ControllerHost::~ControllerHost() {
    // Detaches before the members go, so Native is not left with a pointer to a destroyed channel.
    Native::attach(nullptr);
}

void ControllerHost::answer(const QString& method, const channel::Value& value) {
    replies.insert_or_assign(method, Reply::success(value));
}

void ControllerHost::fail(const QString& method) {
    replies.insert_or_assign(method, Reply::error(QStringLiteral("failed"), method));
}

QStringList ControllerHost::methods() const {
    QStringList out;
    for (const MethodCall& c : calls) {
        // A "frame" call without a "show" key counts as plain "frame"; only an explicit false
        // changes the name.
        const channel::Value* show = c.argument.find("show");
        const bool off =
            c.method == QLatin1String("frame") && show && *show == channel::Value(false);
        out += off ? QStringLiteral("frame-off") : c.method;
    }
    return out;
}

// Searches from the newest call back. The reference points into calls, so it may dangle once
// another call is recorded; a missing call throws.
const MethodCall& ControllerHost::last(const QString& method) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->method == method) return *it;
    throw std::logic_error("no such call: " + method.toStdString());
}

void ControllerHost::press(int id) {
    host_.notify(QStringLiteral("hotkey"), id);
}

void ControllerHost::launch(const channel::Value& request) {
    host_.notify(QStringLiteral("launch"), request);
}

void ControllerHost::castEnded() {
    host_.notify(QStringLiteral("castEnded"));
}

void ControllerHost::hotkeysFocusOnly() {
    host_.notify(QStringLiteral("hotkeysFocusOnly"));
}

namespace {

QCoro::Task<> recordedSleep(SleepLog* log, std::chrono::milliseconds wait) {
    using namespace std::chrono_literals;
    log->requested.push_back(wait);
    if (log->held) {
        // One release wakes every sleep waiting at that moment. After 10 s the wait ends anyway,
        // so a forgotten release cannot hang a test.
        co_await qCoro(log, &SleepLog::released, 10s);
        co_return;
    }
    // A real 1 ms timer still suspends the caller and lets the event loop run, as a true wait
    // would.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(1ms);
    co_await tick;
}

}  // namespace

std::function<QCoro::Task<>(std::chrono::milliseconds)> SleepLog::sleeper() {
    // The lambda is no coroutine itself: it hands the log's pointer to one as an argument, so the
    // task does not depend on the lambda's lifetime, only on the log's.
    return [this](std::chrono::milliseconds wait) { return recordedSleep(this, wait); };
}

channel::Map shotReply(int x, int y, int w, int h, double scale) {
    // Widened before multiplying, so a large picture does not overflow int.
    QByteArray bytes(qsizetype(w) * h * 4, Qt::Uninitialized);
    // Neighbouring bytes step by 7, or by 8 at each 400th, modulo 251: byte 399 is 32 and byte 400
    // is 40.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 400) % 251);
    return channel::Map{{"x", x},
                        {"y", y},
                        {"w", w},
                        {"h", h},
                        {"scale", scale},
                        {"cx", w / 2},
                        {"cy", h / 2},
                        {"pixels", channel::Bytes(bytes)},
                        {"windows", channel::List{0, 0, w / 2, h / 2}}};
}

channel::Map monitorReply(int x, int y, int w, int h, double scale) {
    return channel::Map{{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"scale", scale}};
}

}  // namespace velto::test
