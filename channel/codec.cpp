#include "codec.h"

#include <QStringDecoder>

#include <bit>
#include <cstring>

namespace velto::channel {
namespace {

// Wire tags; only ever append to this list.
enum Tag : uint8_t {
    tagNull = 0,
    tagTrue = 1,
    tagFalse = 2,
    tagInt32 = 3,
    tagInt64 = 4,
    tagFloat64 = 6,
    tagString = 7,
    tagBytes = 8,
    tagList = 12,
    tagMap = 13,
};

enum ReplyTag : uint8_t { replySuccess = 0, replyError = 1, replyNotImplemented = 2 };

// Deep enough for any real message, shallow enough that hostile nesting cannot exhaust the stack.
constexpr int maxDepth = 64;

qsizetype varintSize(uint64_t n) {
    qsizetype size = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++size;
    }
    return size;
}

// Strings are short (method names, keys, paths), so measuring by converting is cheap and can
// never disagree with what the writer emits.
qsizetype stringSize(const QString& s) {
    return s.toUtf8().size();
}

qsizetype encodedSize(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null:
        case Value::Kind::boolean:
            return 1;
        case Value::Kind::int32:
            return 5;
        case Value::Kind::int64:
        case Value::Kind::float64:
            return 9;
        case Value::Kind::string: {
            const qsizetype n = stringSize(*v.asString());
            return 1 + varintSize(n) + n;
        }
        case Value::Kind::bytes: {
            const qsizetype n = v.asBytes()->size();
            return 1 + varintSize(n) + n;
        }
        case Value::Kind::list: {
            qsizetype n = 1 + varintSize(v.asList()->size());
            for (const Value& item : *v.asList()) n += encodedSize(item);
            return n;
        }
        case Value::Kind::map: {
            qsizetype n = 1 + varintSize(v.asMap()->size());
            for (const auto& [key, item] : *v.asMap()) {
                const qsizetype k = stringSize(key);
                n += varintSize(k) + k + encodedSize(item);
            }
            return n;
        }
    }
    return 0;
}

class Writer {
public:
    explicit Writer(qsizetype size) : out_(size, Qt::Uninitialized), p_(out_.data()) {}

    void byte(uint8_t b) { *p_++ = static_cast<char>(b); }
    void raw(const void* data, qsizetype n) {
        if (n > 0) std::memcpy(p_, data, n);
        p_ += n;
    }
    template <typename T>
    void fixed(T v) {
        static_assert(std::endian::native == std::endian::little);
        raw(&v, sizeof v);
    }
    void varint(uint64_t n) {
        while (n >= 0x80) {
            byte(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        byte(static_cast<uint8_t>(n));
    }
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        varint(utf8.size());
        raw(utf8.constData(), utf8.size());
    }
    void value(const Value& v);

    QByteArray finish() {
        Q_ASSERT(p_ == out_.data() + out_.size());
        return std::move(out_);
    }

private:
    QByteArray out_;
    char* p_;
};

void Writer::value(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::null:
            return byte(tagNull);
        case Value::Kind::boolean:
            return byte(*v.asBool() ? tagTrue : tagFalse);
        case Value::Kind::int32:
            byte(tagInt32);
            return fixed(*v.asInt32());
        case Value::Kind::int64:
            byte(tagInt64);
            return fixed(*v.asInt64());
        case Value::Kind::float64:
            byte(tagFloat64);
            return fixed(*v.asDouble());
        case Value::Kind::string:
            byte(tagString);
            return text(*v.asString());
        case Value::Kind::bytes:
            byte(tagBytes);
            varint(v.asBytes()->size());
            return raw(v.asBytes()->data(), v.asBytes()->size());
        case Value::Kind::list:
            byte(tagList);
            varint(v.asList()->size());
            for (const Value& item : *v.asList()) value(item);
            return;
        case Value::Kind::map:
            byte(tagMap);
            varint(v.asMap()->size());
            for (const auto& [key, item] : *v.asMap()) {
                text(key);
                value(item);
            }
            return;
    }
}

class Reader {
public:
    explicit Reader(const QByteArray& in)
        : in_(in), p_(reinterpret_cast<const uint8_t*>(in.constData())), end_(p_ + in.size()) {}

    qsizetype remaining() const { return end_ - p_; }
    bool atEnd() const { return p_ == end_; }

    uint8_t byte() {
        need(1);
        return *p_++;
    }
    template <typename T>
    T fixed() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return v;
    }
    // A length or count: each counted item takes at least one byte, so it is bounded by what is
    // left.
    qsizetype length() {
        uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 63) throw DecodeError("length field too long");
            const uint8_t b = byte();
            n |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > uint64_t(remaining())) throw DecodeError("length exceeds the message");
        return static_cast<qsizetype>(n);
    }
    QString text() {
        const qsizetype n = length();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = decoder(QByteArrayView(p_, n));
        if (decoder.hasError()) throw DecodeError("string is not UTF-8");
        p_ += n;
        return s;
    }
    Bytes bytes() {
        const qsizetype n = length();
        const qsizetype offset = p_ - reinterpret_cast<const uint8_t*>(in_.constData());
        p_ += n;
        return Bytes::slice(in_, offset, n);
    }
    Value value(int depth = 0);

private:
    void need(qsizetype n) const {
        if (remaining() < n) throw DecodeError("message is truncated");
    }

    const QByteArray& in_;
    const uint8_t* p_;
    const uint8_t* end_;
};

Value Reader::value(int depth) {
    if (depth > maxDepth) throw DecodeError("values nested too deeply");
    switch (byte()) {
        case tagNull:
            return {};
        case tagTrue:
            return true;
        case tagFalse:
            return false;
        case tagInt32:
            return fixed<int32_t>();
        case tagInt64:
            return fixed<int64_t>();
        case tagFloat64:
            return fixed<double>();
        case tagString:
            return text();
        case tagBytes:
            return bytes();
        case tagList: {
            List list(length());
            for (Value& item : list) item = value(depth + 1);
            return list;
        }
        case tagMap: {
            Map map;
            for (qsizetype n = length(); n > 0; --n) {
                QString key = text();
                map.insert_or_assign(std::move(key), value(depth + 1));
            }
            return map;
        }
        default:
            throw DecodeError("unknown value tag");
    }
}

void expectEnd(const Reader& r) {
    if (!r.atEnd()) throw DecodeError("trailing bytes after the message");
}

}  // namespace

QByteArray encodeValue(const Value& value) {
    Writer w(encodedSize(value));
    w.value(value);
    return w.finish();
}

Value decodeValue(const QByteArray& message) {
    Reader r(message);
    Value v = r.value();
    expectEnd(r);
    return v;
}

QByteArray encodeCall(const MethodCall& call) {
    const Value method(call.method);
    Writer w(encodedSize(method) + encodedSize(call.argument));
    w.value(method);
    w.value(call.argument);
    return w.finish();
}

MethodCall decodeCall(const QByteArray& message) {
    Reader r(message);
    Value method = r.value();
    if (!method.asString()) throw DecodeError("method name is not a string");
    MethodCall call{*method.asString(), r.value()};
    expectEnd(r);
    return call;
}

QByteArray encodeReply(const Reply& reply) {
    switch (reply.kind) {
        case Reply::Kind::success: {
            Writer w(1 + encodedSize(reply.value));
            w.byte(replySuccess);
            w.value(reply.value);
            return w.finish();
        }
        case Reply::Kind::error: {
            const Value code(reply.errorCode), message(reply.errorMessage);
            Writer w(1 + encodedSize(code) + encodedSize(message));
            w.byte(replyError);
            w.value(code);
            w.value(message);
            return w.finish();
        }
        case Reply::Kind::notImplemented:
            break;
    }
    return QByteArray(1, char(replyNotImplemented));
}

Reply decodeReply(const QByteArray& message) {
    Reader r(message);
    Reply reply;
    switch (r.byte()) {
        case replySuccess:
            reply = Reply::success(r.value());
            break;
        case replyError: {
            const Value code = r.value(), text = r.value();
            if (!code.asString() || !text.asString()) throw DecodeError("malformed error reply");
            reply = Reply::error(*code.asString(), *text.asString());
            break;
        }
        case replyNotImplemented:
            break;
        default:
            throw DecodeError("unknown reply tag");
    }
    expectEnd(r);
    return reply;
}

}  // namespace velto::channel
