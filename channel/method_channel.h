#pragma once

#include "codec.h"
#include "messenger.h"

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>

namespace velto::channel {

// Method calls and replies on one named channel over a Messenger, in both directions.
class MethodChannel {
public:
    using Respond = std::function<void(Reply)>;
    // Each call must be answered exactly once through respond, possibly later.
    using CallHandler = std::function<void(MethodCall call, Respond respond)>;

    MethodChannel(Messenger& messenger, QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    // Never throws for channel trouble: a missing peer reads as not implemented and undecodable
    // reply bytes as an error reply.
    QCoro::Task<Reply> invoke(QString method, Value argument = {});
    // Sends a call whose answer nobody waits for.
    void notify(QString method, Value argument = {});

    void setCallHandler(CallHandler handler);

    const QString& name() const { return name_; }

private:
    class PendingReply;

    Messenger& messenger_;
    QString name_;
};

}  // namespace velto::channel
