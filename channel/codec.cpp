/*
 * Turns values, method calls and replies into messages made of byte parts, and back. Each value
 * starts with a one-byte tag, lengths and counts are varints, and lists and maps recurse. Writer
 * collects small pieces in one buffer and adds large byte values as parts of their own; Reader
 * treats the parts as one stream and returns slices of them where it can. The fields of a call or
 * reply carry no labels, so both directions must handle them in the same order. Malformed input
 * throws DecodeError, as do bytes left over at the end.
 */
#include "codec.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

// The first byte of a reply, numbered apart from Tag: 0 means success here but null there.
enum ReplyTag : uint8_t { replySuccess = 0, replyError = 1, replyNotImplemented = 2 };

// Deep enough for any real message, shallow enough that hostile nesting cannot exhaust the stack.
constexpr int maxDepth = 64;
// The most items a container reserves ahead of reading them.
constexpr qsizetype reserveLimit = 1024;

// Byte values at least this long become parts of their own instead of being copied.
constexpr qsizetype sharedBytesMin = 64 * 1024;

// head_ holds the bytes written since the last part was added to out_. They must be flushed before
// anything else is appended there, or the parts would be out of order.
class Writer {
public:
    Writer() { head_.reserve(256); }

    void byte(uint8_t b) { head_.append(static_cast<char>(b)); }
    void raw(const void* data, qsizetype n) {
        if (n > 0) head_.append(static_cast<const char*>(data), n);
    }
    template <typename T>
    void fixed(T v) {
        // fixed() copies the number as it lies in memory, so this check is what makes the wire
        // form little-endian: int32 1 becomes 01 00 00 00.
        static_assert(std::endian::native == std::endian::little);
        raw(&v, sizeof v);
    }
    // Seven bits per byte, lowest group first, with the high bit set on all but the last. 300 is
    // written as AC 02.
    void varint(uint64_t n) {
        while (n >= 0x80) {
            byte(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        byte(static_cast<uint8_t>(n));
    }
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        // Counts UTF-8 bytes, not characters: "é" has length 2.
        varint(utf8.size());
        raw(utf8.constData(), utf8.size());
    }
    void bytes(const Bytes& b) {
        varint(b.size());
        if (b.size() < sharedBytesMin) return raw(b.data(), b.size());
        // The length just written is still in head_ and must precede the bytes it describes. A
        // value of 65,535 bytes is copied; one of 65,536 takes this path.
        flush();
        out_.append(b);
    }
    void value(const Value& v);

    // Moves the parts out, so a Writer serves for one message.
    Message finish() {
        flush();
        return std::move(out_);
    }

private:
    void flush() {
        if (head_.isEmpty()) return;
        out_.append(Bytes(std::exchange(head_, QByteArray())));
    }

    QByteArray head_;
    Message out_;
};

// The accessors are dereferenced without a check because each case has already fixed the kind.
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
            return bytes(*v.asBytes());
        case Value::Kind::list:
            byte(tagList);
            varint(v.asList()->size());
            for (const Value& item : *v.asList()) value(item);
            return;
        case Value::Kind::map:
            byte(tagMap);
            varint(v.asMap()->size());
            for (const auto& [key, item] : *v.asMap()) {
                // Keys are written bare, without tagString, since nothing else can stand here;
                // Reader::value reads them the same way.
                text(key);
                value(item);
            }
            return;
    }
}

// Reads the wire form across the message's parts. A string or byte value that lies within one
// part is taken from it in place (byte values as shared slices); one that spans parts is gathered.
class Reader {
public:
    // Keeps a reference to the message's parts, so the message must outlive the Reader. Byte
    // values already returned do not depend on the Reader.
    explicit Reader(const Message& in) : parts_(in.parts()), remaining_(in.size()) { enter(0); }

    bool atEnd() const { return remaining_ == 0; }

    uint8_t byte() {
        // Checked before settle(), so that a part with unread bytes is known to follow.
        need(1);
        settle();
        --remaining_;
        return *p_++;
    }
    template <typename T>
    T fixed() {
        T v;
        read(&v, sizeof v);
        return v;
    }
    // A length or count: each counted item takes at least one byte, so it is bounded by what is
    // left.
    qsizetype length() {
        uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            // Ten bytes, with shifts 0 to 63, are enough for 64 bits; an eleventh is refused
            // before it could shift too far.
            if (shift > 63) throw DecodeError("length field too long");
            const uint8_t b = byte();
            n |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        // Compared as unsigned before the cast, so a huge count cannot turn negative and slip
        // through.
        if (n > uint64_t(remaining_)) throw DecodeError("length exceeds the message");
        return static_cast<qsizetype>(n);
    }
    QString text() {
        const qsizetype n = length();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s;
        if (contiguous(n)) {
            s = decoder(QByteArrayView(p_, n));
            skip(n);
        } else {
            QByteArray gathered(n, Qt::Uninitialized);
            read(gathered.data(), n);
            s = decoder(gathered);
        }
        // The flag is meaningful only once the conversion into s has run, on either path.
        if (decoder.hasError()) throw DecodeError("string is not UTF-8");
        return s;
    }
    Bytes bytes() {
        const qsizetype n = length();
        if (n == 0) return {};
        if (contiguous(n)) {
            const Bytes& part = parts_[index_];
            // The slice shares the part's buffer, so even a short value keeps the whole part in
            // memory while it lives.
            Bytes b = part.mid(p_ - part.data(), n);
            skip(n);
            return b;
        }
        QByteArray gathered(n, Qt::Uninitialized);
        read(gathered.data(), n);
        return Bytes(std::move(gathered));
    }
    Value value(int depth = 0);

private:
    void need(qsizetype n) const {
        if (remaining_ < n) throw DecodeError("message is truncated");
    }
    void enter(size_t index) {
        index_ = index;
        // Past the last part both pointers are null and therefore equal, which reads as a used-up
        // part. An empty message starts this way.
        p_ = index < parts_.size() ? parts_[index].data() : nullptr;
        end_ = index < parts_.size() ? p_ + parts_[index].size() : nullptr;
    }
    // Moves to the next part once this one is used up.
    void settle() {
        while (p_ == end_ && index_ + 1 < parts_.size()) enter(index_ + 1);
    }
    bool contiguous(qsizetype n) {
        // Settling first lets a value that begins exactly at a part boundary count as lying whole
        // in the next part.
        settle();
        return end_ - p_ >= n;
    }
    void skip(qsizetype n) {
        p_ += n;
        remaining_ -= n;
    }
    // Copies across part boundaries: a double with 3 bytes left in the current part is read as 3
    // and then 5. The check up front keeps the loop from running out of parts.
    void read(void* out, qsizetype n) {
        need(n);
        auto* to = static_cast<uint8_t*>(out);
        while (n > 0) {
            settle();
            const qsizetype take = std::min<qsizetype>(n, end_ - p_);
            std::memcpy(to, p_, size_t(take));
            to += take;
            n -= take;
            skip(take);
        }
    }

    const std::vector<Bytes>& parts_;
    qsizetype remaining_;
    size_t index_ = 0;
    const uint8_t* p_ = nullptr;
    const uint8_t* end_ = nullptr;
};

Value Reader::value(int depth) {
    // The outermost value has depth 0, so 64 levels inside it are accepted and the next one
    // throws.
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
            // A count is only a claim: the list grows as its items are actually read, so a
            // header cannot make the decoder allocate more than the message's items need.
            const qsizetype n = length();
            List list;
            // A claimed count of 1,000,000 reserves only 1,024 slots.
            list.reserve(size_t(std::min<qsizetype>(n, reserveLimit)));
            while (qsizetype(list.size()) < n) list.push_back(value(depth + 1));
            return list;
        }
        case tagMap: {
            Map map;
            for (qsizetype n = length(); n > 0; --n) {
                // Read in its own statement because the key comes first on the wire and the order
                // in which call arguments are evaluated is not fixed. A repeated key replaces the
                // earlier value.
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

Message encodeValue(const Value& value) {
    Writer w;
    w.value(value);
    return w.finish();
}

Value decodeValue(const Message& message) {
    Reader r(message);
    Value v = r.value();
    expectEnd(r);
    return v;
}

Message encodeCall(const MethodCall& call) {
    Writer w;
    // The method name is a full tagged value, unlike a map key, so decodeCall has to check its
    // type.
    w.value(Value(call.method));
    w.value(call.argument);
    return w.finish();
}

MethodCall decodeCall(const Message& message) {
    Reader r(message);
    Value method = r.value();
    if (!method.asString()) throw DecodeError("method name is not a string");
    MethodCall call{*method.asString(), r.value()};
    expectEnd(r);
    return call;
}

Message encodeReply(const Reply& reply) {
    Writer w;
    switch (reply.kind) {
        case Reply::Kind::success:
            w.byte(replySuccess);
            w.value(reply.value);
            break;
        case Reply::Kind::error:
            w.byte(replyError);
            w.value(Value(reply.errorCode));
            w.value(Value(reply.errorMessage));
            break;
        case Reply::Kind::notImplemented:
            w.byte(replyNotImplemented);
            break;
    }
    return w.finish();
}

Reply decodeReply(const Message& message) {
    Reader r(message);
    Reply reply;
    switch (r.byte()) {
        case replySuccess:
            reply = Reply::success(r.value());
            break;
        case replyError: {
            // Declarators are evaluated left to right, so the code is read before the message, as
            // encodeReply wrote them.
            const Value code = r.value(), text = r.value();
            if (!code.asString() || !text.asString()) throw DecodeError("malformed error reply");
            reply = Reply::error(*code.asString(), *text.asString());
            break;
        }
        case replyNotImplemented:
            // This reply has no body; the default-constructed Reply is returned as it is.
            break;
        default:
            throw DecodeError("unknown reply tag");
    }
    expectEnd(r);
    return reply;
}

}  // namespace velto::channel
