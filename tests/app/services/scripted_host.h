#pragma once

#include "method_channel.h"
#include "native.h"

#include <map>
#include <memory>

namespace velto::test {

// A host on the other end of Native's channel that answers each method with a fixed reply
// (not-implemented for the others).
class ScriptedHost {
public:
    ScriptedHost() {
        Native::attach(&app_);
        host_.setCallHandler(
            [this](channel::MethodCall call, channel::MethodChannel::Respond respond) {
                const auto it = replies.find(call.method);
                respond(it == replies.end() ? channel::Reply::notImplemented() : it->second);
            });
    }
    ~ScriptedHost() { Native::attach(nullptr); }

    std::map<QString, channel::Reply> replies;

private:
    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair_ =
        channel::Messenger::createPair();
    channel::MethodChannel app_{*pair_.first, Native::channelName};
    channel::MethodChannel host_{*pair_.second, Native::channelName};
};

}  // namespace velto::test
