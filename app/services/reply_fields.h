#pragma once

#include "native.h"
#include "value.h"

#include <cstdint>

namespace velto {

// A map from the host (or built like one) that lacks a key or holds a value of another kind.
// It is a NativeError, so a failed "capture" reaches its caller like any other failed call.
class ReplyError : public NativeError {
public:
    using NativeError::NativeError;
};

// Strict reading of a reply map: every key must be present with the stated kind, else
// ReplyError names the record and the key.
class ReplyFields {
public:
    // Throws unless the value is a map.
    ReplyFields(const channel::Value& reply, const char* record);

    int64_t integer(const char* key) const;
    // An integer or a real, as a real.
    double number(const char* key) const;
    const channel::Bytes& bytes(const char* key) const;
    // A list whose items are all integers.
    std::vector<int64_t> integers(const char* key) const;

    [[noreturn]] void fail(const QString& why) const;

private:
    const channel::Value& field(const char* key) const;
    [[noreturn]] void wrongKind(const char* key, const char* expected) const;

    const channel::Map* map_;
    const char* record_;
};

}  // namespace velto
