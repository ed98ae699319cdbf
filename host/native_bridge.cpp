/*
 * Queues calls from the channel, answers them one after another through handlers registered by
 * name, and sends one-way notifications back. An incoming call passes through enqueue into the
 * queue; a single running drain takes it out, awaits its handler and responds. The draining flag
 * tells enqueue whether such a loop is already at work.
 */
#include "native_bridge.h"

namespace velto::host {

using channel::Reply;

NativeBridge::NativeBridge(channel::Messenger& messenger)
    : channel_(messenger, QStringLiteral("velto/native")) {
    channel_.setCallHandler(
        [this](channel::MethodCall call, channel::MethodChannel::Respond respond) {
            enqueue(std::move(call), std::move(respond));
        });
}

NativeBridge::~NativeBridge() {
    *alive_ = false;
    channel_.setCallHandler({});
}

void NativeBridge::addMethod(const QString& name, Method method) {
    methods_[name] = std::move(method);
}

void NativeBridge::sendHotkey(int32_t id) {
    channel_.notify(QStringLiteral("hotkey"), id);
}

void NativeBridge::sendLaunch(const LaunchRequest& request) {
    channel_.notify(QStringLiteral("launch"), toValue(request));
}

void NativeBridge::sendCastEnded() {
    channel_.notify(QStringLiteral("castEnded"), channel::Value());
}

void NativeBridge::sendHotkeysFocusOnly() {
    channel_.notify(QStringLiteral("hotkeysFocusOnly"), channel::Value());
}

void NativeBridge::enqueue(channel::MethodCall call, channel::MethodChannel::Respond respond) {
    queue_.push_back({std::move(call), std::move(respond)});
    // A call arriving while a handler is suspended is only queued; the loop already running picks
    // it up, so two handlers never overlap.
    if (!draining_) drain();
}

QCoro::Task<> NativeBridge::drain() {
    draining_ = true;
    const std::shared_ptr<bool> alive = alive_;
    while (!queue_.empty()) {
        Pending next = std::move(queue_.front());
        queue_.pop_front();
        const auto it = methods_.find(next.call.method);
        if (it == methods_.end()) {
            next.respond(Reply::notImplemented());
            continue;
        }
        channel::Value result;
        try {
            result = co_await it->second(CallArgs(next.call.argument));
        } catch (const std::exception&) {
            // A service that breaks answers like a failed one: no value, never an error reply.
        }
        // The bridge may be destroyed during the wait, so the flag is read through the local copy;
        // going on would touch a queue that is gone.
        if (!*alive) co_return;
        next.respond(Reply::success(std::move(result)));
    }
    draining_ = false;
}

}  // namespace velto::host
