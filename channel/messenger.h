#pragma once

#include "message.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace velto::channel {

// One end of an in-process pair that carries encoded messages by channel name. Every delivery,
// message or reply, is queued on the event loop, so a sender never re-enters its peer.
class Messenger : public QObject {
    Q_OBJECT
public:
    using ReplyFn = std::function<void(Message)>;
    using Handler = std::function<void(const Message& message, ReplyFn reply)>;

    static std::pair<std::unique_ptr<Messenger>, std::unique_ptr<Messenger>> createPair();

    void setHandler(const QString& channel, Handler handler);
    // onReply is called with the encoded reply, or with an empty message when the peer has no
    // handler for the channel or is gone. A null onReply sends without waiting for any answer.
    void send(const QString& channel, Message message, ReplyFn onReply = {});

private:
    void receive(const QString& channel, const Message& message, ReplyFn reply);

    QPointer<Messenger> peer_;
    std::map<QString, Handler> handlers_;
};

}  // namespace velto::channel
