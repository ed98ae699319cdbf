/*
 * Carries method calls over a messenger as encoded messages and turns each answer back into a
 * Reply. An outgoing call is encoded, sent, and awaited through PendingReply, which the
 * messenger's callback fills in. An incoming call is decoded before the handler sees it, and the
 * handler's answer is encoded on its way back.
 */
#include "method_channel.h"

namespace velto::channel {

// Bridges the messenger's reply callback to a coroutine: whichever comes first, the reply or the
// suspension, the other one completes the hand-over.
class MethodChannel::PendingReply {
public:
    struct State {
        std::optional<Reply> reply;
        std::coroutine_handle<> waiter;
    };

    PendingReply() : state_(std::make_shared<State>()) {}

    // The callback holds its own reference to the state, so the state lasts as long as either side
    // needs it.
    Messenger::ReplyFn callback() const {
        return [state = state_](Message bytes) {
            state->reply = decode(bytes);
            // The waiter is taken out before resuming, so a handle is resumed at most once. With
            // no waiter yet, the stored reply makes await_ready() true instead.
            if (auto waiter = std::exchange(state->waiter, {})) waiter.resume();
        };
    }

    bool await_ready() const noexcept { return state_->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    // Moves the reply out, so a PendingReply can be awaited only once.
    Reply await_resume() { return std::move(*state_->reply); }

private:
    static Reply decode(const Message& bytes) {
        // The messenger answers with an empty message when nobody handles the channel.
        if (bytes.isEmpty()) return Reply::notImplemented();
        try {
            return decodeReply(bytes);
        } catch (const DecodeError& e) {
            return Reply::error(QStringLiteral("malformed-reply"), QString::fromUtf8(e.what()));
        }
    }

    std::shared_ptr<State> state_;
};

MethodChannel::MethodChannel(Messenger& messenger, QString name)
    : messenger_(messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
    messenger_.setHandler(name_, {});
}

QCoro::Task<Reply> MethodChannel::invoke(QString method, Value argument) {
    PendingReply pending;
    messenger_.send(name_, encodeCall({std::move(method), std::move(argument)}),
                    pending.callback());
    co_return co_await pending;
}

void MethodChannel::notify(QString method, Value argument) {
    messenger_.send(name_, encodeCall({std::move(method), std::move(argument)}));
}

void MethodChannel::setCallHandler(CallHandler handler) {
    if (!handler) {
        messenger_.setHandler(name_, {});
        return;
    }
    messenger_.setHandler(name_, [handler = std::move(handler)](const Message& message,
                                                                Messenger::ReplyFn reply) {
        MethodCall call;
        try {
            call = decodeCall(message);
        } catch (const DecodeError& e) {
            // An undecodable call is answered here and never reaches the handler.
            reply(encodeReply(
                Reply::error(QStringLiteral("malformed-call"), QString::fromUtf8(e.what()))));
            return;
        }
        handler(std::move(call), [reply = std::move(reply)](Reply r) { reply(encodeReply(r)); });
    });
}

}  // namespace velto::channel
