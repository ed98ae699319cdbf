/*
 * Reads typed values out of a reply map and turns a mismatch into a ReplyError. The getters look
 * their key up through field(), ask the value for the wanted kind and hand a null answer to
 * wrongKind(), which ends in fail(), where the exception is thrown. The map and the record name
 * are held as plain pointers, so both must outlive the reader.
 */
#include "reply_fields.h"

namespace velto {

ReplyFields::ReplyFields(const channel::Value& reply, const char* record)
    : map_(reply.asMap()), record_(record) {
    if (!map_) fail(QStringLiteral("the reply is not a map"));
}

void ReplyFields::fail(const QString& why) const {
    // Both arguments go in at once, so a "%1" inside why stays as it is. A message reads: capture:
    // "cx" is missing.
    throw ReplyError(QStringLiteral("%1: %2").arg(QLatin1String(record_), why).toStdString());
}

void ReplyFields::wrongKind(const char* key, const char* expected) const {
    fail(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected)));
}

const channel::Value& ReplyFields::field(const char* key) const {
    const auto it = map_->find(QLatin1String(key));
    if (it == map_->end()) fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    return it->second;
}

int64_t ReplyFields::integer(const char* key) const {
    const auto i = field(key).asInteger();
    // wrongKind() never returns, so the dereference below always has a value.
    if (!i) wrongKind(key, "an integer");
    return *i;
}

double ReplyFields::number(const char* key) const {
    const channel::Value& v = field(key);
    if (const double* d = v.asDouble()) return *d;
    if (const auto i = v.asInteger()) return static_cast<double>(*i);
    wrongKind(key, "a number");
}

const channel::Bytes& ReplyFields::bytes(const char* key) const {
    const channel::Bytes* b = field(key).asBytes();
    if (!b) wrongKind(key, "a byte array");
    return *b;
}

std::vector<int64_t> ReplyFields::integers(const char* key) const {
    const channel::List* list = field(key).asList();
    if (!list) wrongKind(key, "a list");
    std::vector<int64_t> out;
    out.reserve(list->size());
    for (const channel::Value& item : *list) {
        const auto i = item.asInteger();
        if (!i) wrongKind(key, "a list of integers");
        out.push_back(*i);
    }
    return out;
}

}  // namespace velto
