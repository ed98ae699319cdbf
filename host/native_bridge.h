#pragma once

#include "call_args.h"
#include "launch_request.h"
#include "method_channel.h"

#include <QCoroTask>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace velto::host {

// The host's end of the native channel. Calls are taken strictly one at a time in arrival order
// and each is answered once, when its work is done; a call that waits does so on the event loop,
// so the window keeps painting. Unknown methods get the not-implemented reply; the host never
// answers with an error.
class NativeBridge {
public:
    using Method = std::function<QCoro::Task<channel::Value>(const CallArgs& args)>;

    explicit NativeBridge(channel::Messenger& messenger);
    ~NativeBridge();

    void addMethod(const QString& name, Method method);
    // Tells the app that a global hotkey was pressed, without waiting for an answer.
    void sendHotkey(int32_t id);
    // Hands the app what a start of the program asked for, without waiting for an answer.
    void sendLaunch(const LaunchRequest& request);
    // Tells the app that the system ended the screen's cast of a recording by itself.
    void sendCastEnded();
    // Tells the app that its hotkeys work only while one of its windows has the focus.
    void sendHotkeysFocusOnly();

private:
    struct Pending {
        channel::MethodCall call;
        channel::MethodChannel::Respond respond;
    };

    void enqueue(channel::MethodCall call, channel::MethodChannel::Respond respond);
    QCoro::Task<> drain();

    channel::MethodChannel channel_;
    std::map<QString, Method> methods_;
    std::deque<Pending> queue_;
    bool draining_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velto::host
