/*
 * Reads typed call arguments by key. Each reader goes through find() and then tests the kind, so a
 * missing key and a value of the wrong kind give the same result.
 */
#include "call_args.h"

namespace velto::host {
namespace {

std::optional<int32_t> low32(const channel::Value& v) {
    // Going through uint32_t keeps the low bits: 4294967295 reads as -1.
    if (const auto i = v.asInteger()) return static_cast<int32_t>(static_cast<uint32_t>(*i));
    return std::nullopt;
}

}  // namespace

const channel::Value* CallArgs::find(const char* key) const {
    return arg_.find(QString::fromLatin1(key));
}

int32_t CallArgs::integer(const char* key, int32_t fallback) const {
    const channel::Value* v = find(key);
    return v ? low32(*v).value_or(fallback) : fallback;
}

bool CallArgs::boolean(const char* key, bool fallback) const {
    const channel::Value* v = find(key);
    return v && v->asBool() ? *v->asBool() : fallback;
}

QString CallArgs::string(const char* key) const {
    const channel::Value* v = find(key);
    return v && v->asString() ? *v->asString() : QString();
}

std::optional<channel::Bytes> CallArgs::bytes(const char* key) const {
    const channel::Value* v = find(key);
    // An empty byte value is still returned, distinct from nullopt.
    if (v && v->asBytes()) return *v->asBytes();
    return std::nullopt;
}

std::optional<std::vector<std::optional<int32_t>>> CallArgs::integers(const char* key) const {
    const channel::Value* v = find(key);
    if (!v || !v->asList()) return std::nullopt;
    std::vector<std::optional<int32_t>> out;
    // Unreadable items keep their place, so output index n always matches list item n.
    for (const channel::Value& item : *v->asList()) out.push_back(low32(item));
    return out;
}

}  // namespace velto::host
