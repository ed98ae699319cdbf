#pragma once

#include "bytes.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace velto::channel {

class Value;
using List = std::vector<Value>;
using Map = std::map<QString, Value>;

// One value on the native channel: exactly the kinds both halves agree on.
class Value {
public:
    enum class Kind { null, boolean, int32, int64, float64, string, bytes, list, map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int32_t i) : v_(i) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(QString s) : v_(std::move(s)) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(List l) : v_(std::move(l)) {}
    Value(Map m) : v_(std::move(m)) {}

    // An app integer travels as 32-bit when it fits, else 64-bit.
    static Value integer(int64_t i);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    const bool* asBool() const { return std::get_if<bool>(&v_); }
    const int32_t* asInt32() const { return std::get_if<int32_t>(&v_); }
    const int64_t* asInt64() const { return std::get_if<int64_t>(&v_); }
    const double* asDouble() const { return std::get_if<double>(&v_); }
    const QString* asString() const { return std::get_if<QString>(&v_); }
    const Bytes* asBytes() const { return std::get_if<Bytes>(&v_); }
    const List* asList() const { return std::get_if<List>(&v_); }
    const Map* asMap() const { return std::get_if<Map>(&v_); }

    // Either integer width, widened.
    std::optional<int64_t> asInteger() const;
    // Looks a key up when this is a map; null otherwise.
    const Value* find(const QString& key) const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, bool, int32_t, int64_t, double, QString, Bytes, List, Map> v_;
};

}  // namespace velto::channel
