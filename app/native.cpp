#include "native.h"

namespace velto {
namespace {

using channel::Map;
using channel::Reply;
using channel::Value;

channel::MethodChannel* theChannel = nullptr;

bool isTrue(const Value& v) {
    return v.asBool() && *v.asBool();
}

Value area(int x, int y, int w, int h) {
    return Map{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

}  // namespace

void Native::attach(channel::MethodChannel* channel) {
    theChannel = channel;
}

QCoro::Task<Value> Native::call(QString method, Value argument) {
    if (!theChannel) throw NativeError("the native channel is not attached");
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

QCoro::Task<> Native::hide() {
    co_await call(QStringLiteral("hide"));
}

QCoro::Task<> Native::cover(int x, int y, int w, int h, bool activate) {
    Value arg = area(x, y, w, h);
    auto m = *arg.asMap();
    m.emplace("activate", activate);
    co_await call(QStringLiteral("cover"), std::move(m));
}

QCoro::Task<> Native::uncover() {
    Map arg{{"show", true}};
    co_await call(QStringLiteral("uncover"), std::move(arg));
}

QCoro::Task<> Native::exclude(bool on) {
    Map arg{{"on", on}};
    co_await call(QStringLiteral("exclude"), std::move(arg));
}

QCoro::Task<> Native::frame(int x, int y, int w, int h, int t) {
    Map m = *area(x, y, w, h).asMap();
    m.emplace("show", true);
    m.emplace("t", t);
    co_await call(QStringLiteral("frame"), std::move(m));
}

QCoro::Task<> Native::hideFrame() {
    Map arg{{"show", false}};
    co_await call(QStringLiteral("frame"), std::move(arg));
}

QCoro::Task<bool> Native::copyImage(channel::Bytes pixels, int w, int h, bool rgba) {
    Map arg{{"pixels", std::move(pixels)}, {"w", w}, {"h", h}, {"rgba", rgba}};
    const Value reply = co_await call(QStringLiteral("copyImage"), std::move(arg));
    co_return isTrue(reply);
}

QCoro::Task<bool> Native::saveImage(channel::Bytes pixels, int w, int h, QString path, bool rgba,
                                    bool jpg) {
    Map arg{{"pixels", std::move(pixels)}, {"w", w},       {"h", h},
            {"path", std::move(path)},     {"rgba", rgba}, {"jpg", jpg}};
    const Value reply = co_await call(QStringLiteral("saveImage"), std::move(arg));
    co_return isTrue(reply);
}

QCoro::Task<std::map<QString, QString>> Native::folders() {
    const Value reply = co_await call(QStringLiteral("folders"));
    const Map* m = reply.asMap();
    if (!m) throw NativeError("folders: the reply is not a map");
    std::map<QString, QString> out;
    for (const auto& [key, value] : *m)
        if (const QString* s = value.asString()) out.emplace(key, *s);
    co_return out;
}

QCoro::Task<std::vector<bool>> Native::hotkeys(std::vector<int> keys) {
    channel::List list;
    for (int k : keys) list.emplace_back(Value::integer(k));
    Map arg{{"keys", std::move(list)}};
    const Value reply = co_await call(QStringLiteral("hotkeys"), std::move(arg));
    const channel::List* items = reply.asList();
    if (!items) throw NativeError("hotkeys: the reply is not a list");
    std::vector<bool> out;
    for (const Value& v : *items) out.push_back(isTrue(v));
    co_return out;
}

QCoro::Task<bool> Native::loopbackStart(QString path) {
    Map arg{{"path", std::move(path)}};
    co_return isTrue(co_await call(QStringLiteral("loopbackStart"), std::move(arg)));
}

QCoro::Task<> Native::loopbackPause(bool paused) {
    Map arg{{"paused", paused}};
    co_await call(QStringLiteral("loopbackPause"), std::move(arg));
}

QCoro::Task<> Native::loopbackStop() {
    co_await call(QStringLiteral("loopbackStop"));
}

QCoro::Task<int> Native::outputIndex(int x, int y) {
    Map arg{{"x", x}, {"y", y}};
    const Value reply = co_await call(QStringLiteral("outputIndex"), std::move(arg));
    const auto i = reply.asInteger();
    if (!i) throw NativeError("outputIndex: the reply is not an integer");
    co_return static_cast<int>(*i);
}

void Native::onHotkey(std::function<void(int id)> callback) {
    if (!theChannel) return;
    theChannel->setCallHandler(
        [callback = std::move(callback)](channel::MethodCall call,
                                         channel::MethodChannel::Respond respond) {
            respond(Reply::success({}));
            if (call.method != QLatin1String("hotkey")) return;
            if (const auto id = call.argument.asInteger()) callback(static_cast<int>(*id));
        });
}

}  // namespace velto
