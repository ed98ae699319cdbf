/*
 * Picks the integer width when a value is built and hides it again on reading.
 */
#include "value.h"

#include <limits>

namespace velto::channel {

Value Value::integer(int64_t i) {
    // 2147483647 stays 32-bit; 2147483648 becomes 64-bit.
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
        return Value(static_cast<int32_t>(i));
    return Value(i);
}

std::optional<int64_t> Value::asInteger() const {
    if (auto i = asInt32()) return *i;
    if (auto i = asInt64()) return *i;
    return std::nullopt;
}

// The result points into this value's own map.
const Value* Value::find(const QString& key) const {
    const Map* m = asMap();
    if (!m) return nullptr;
    auto it = m->find(key);
    return it == m->end() ? nullptr : &it->second;
}

}  // namespace velto::channel
