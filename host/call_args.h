#pragma once

#include "value.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto::host {

// Reads the arguments of a call: a key that is missing or holds another kind takes the default,
// and an argument that is not a map has every key missing.
class CallArgs {
public:
    explicit CallArgs(const channel::Value& argument) : arg_(argument) {}

    // int32 or int64; the low 32 bits are used.
    int32_t integer(const char* key, int32_t fallback = 0) const;
    bool boolean(const char* key, bool fallback) const;
    QString string(const char* key) const;
    std::optional<channel::Bytes> bytes(const char* key) const;
    // A list whose items are read like integers; items of any other kind read as nullopt.
    std::optional<std::vector<std::optional<int32_t>>> integers(const char* key) const;

private:
    const channel::Value* find(const char* key) const;

    const channel::Value& arg_;
};

}  // namespace velto::host
