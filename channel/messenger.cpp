#include "messenger.h"

namespace velto::channel {

std::pair<std::unique_ptr<Messenger>, std::unique_ptr<Messenger>> Messenger::createPair() {
    auto a = std::make_unique<Messenger>();
    auto b = std::make_unique<Messenger>();
    a->peer_ = b.get();
    b->peer_ = a.get();
    return {std::move(a), std::move(b)};
}

void Messenger::setHandler(const QString& channel, Handler handler) {
    if (handler)
        handlers_[channel] = std::move(handler);
    else
        handlers_.erase(channel);
}

void Messenger::send(const QString& channel, Message message, ReplyFn onReply) {
    // Replies come back through this end, queued, and are dropped if this end is gone by then.
    ReplyFn back;
    if (onReply) {
        back = [self = QPointer<Messenger>(this), onReply](Message reply) {
            if (!self) return;
            QMetaObject::invokeMethod(
                self, [onReply, reply = std::move(reply)] { onReply(reply); },
                Qt::QueuedConnection);
        };
    }
    if (!peer_) {
        if (back) back({});
        return;
    }
    QMetaObject::invokeMethod(
        peer_,
        [peer = peer_, channel, message = std::move(message), back = std::move(back)] {
            peer->receive(channel, message, back);
        },
        Qt::QueuedConnection);
}

void Messenger::receive(const QString& channel, const Message& message, ReplyFn reply) {
    const auto it = handlers_.find(channel);
    if (it == handlers_.end()) {
        if (reply) reply({});
        return;
    }
    // A handler that is told nobody waits still gets a callable reply.
    it->second(message, reply ? std::move(reply) : ReplyFn([](Message) {}));
}

}  // namespace velto::channel
