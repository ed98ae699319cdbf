#pragma once

#include "message.h"
#include "value.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace velto::channel {

// Raised for bytes that are not a well-formed message: truncated, oversized, garbage or nested
// beyond reason. Decoding never reads outside the given bytes.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MethodCall {
    QString method;
    Value argument;
};

struct Reply {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    Value value;  // success only
    QString errorCode;
    QString errorMessage;

    static Reply success(Value v) { return {Kind::success, std::move(v), {}, {}}; }
    static Reply error(QString code, QString message) {
        return {Kind::error, {}, std::move(code), std::move(message)};
    }
    static Reply notImplemented() { return {}; }
};

// The wire form: one tag byte per value, little-endian fixed-width numbers, and LEB128 lengths.
// Large byte values are not copied: the message shares them (see Message), and decoding hands
// out slices of the message.
Message encodeValue(const Value& value);
Value decodeValue(const Message& message);

Message encodeCall(const MethodCall& call);
MethodCall decodeCall(const Message& message);

Message encodeReply(const Reply& reply);
Reply decodeReply(const Message& message);

}  // namespace velto::channel
