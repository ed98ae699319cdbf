#pragma once

#include "bytes.h"

#include <QByteArray>

#include <vector>

namespace velto::channel {

// An encoded message: its wire bytes as a sequence of parts. The codec's own bytes fill small
// parts, while a large byte value travels as a part of its own that shares the sender's buffer,
// so a 33 MB frame crosses the channel without being copied. Read in order, the parts are
// exactly the wire form that flatten() gives in one array.
class Message {
public:
    Message() = default;
    // A message received or built in one piece. Implicit: any wire form is a message.
    Message(QByteArray wire) {
        if (!wire.isEmpty()) parts_.emplace_back(std::move(wire));
    }

    void append(Bytes part) {
        if (!part.empty()) parts_.push_back(std::move(part));
    }

    const std::vector<Bytes>& parts() const { return parts_; }
    qsizetype size() const {
        qsizetype n = 0;
        for (const Bytes& part : parts_) n += part.size();
        return n;
    }
    bool isEmpty() const { return parts_.empty(); }

    QByteArray flatten() const {
        if (parts_.size() == 1) return parts_.front().toByteArray();
        QByteArray wire;
        wire.reserve(size());
        for (const Bytes& part : parts_)
            wire.append(reinterpret_cast<const char*>(part.data()), part.size());
        return wire;
    }

private:
    std::vector<Bytes> parts_;
};

}  // namespace velto::channel
