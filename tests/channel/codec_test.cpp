/*
 * Checks the channel codec in both directions: values, calls and replies must come back equal
 * after encoding and decoding, and malformed bytes must end in DecodeError. Some tests compare
 * addresses and owners instead of contents, to show that large byte blocks are shared and not
 * copied. Others cut a message at many places or claim sizes that its bytes can't back. The tests
 * share no state, and the one that limits memory decodes in a child process, so the limit doesn't
 * reach the rest.
 */
#include "codec.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>

#include <limits>
#include <memory>

namespace velto::channel {
namespace {

// The encoded message is passed on unflattened, so values made of several parts are decoded from
// those parts.
Value roundTrip(const Value& v) {
    return decodeValue(encodeValue(v));
}

TEST(Codec, RoundTripsEveryKind) {
    // Left uninitialised because the loop writes every byte. Neighbouring bytes differ by 31 (0,
    // 31, 62 and so on, modulo 256), so data shifted by one byte wouldn't compare equal.
    QByteArray big(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 31);
    // Limits, empty values, nesting and text beyond ASCII. NaN can't be listed, as it never equals
    // itself.
    const std::vector<Value> cases{
        Value(),
        true,
        false,
        int32_t(0),
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max(),
        int64_t(-1),
        0.0,
        -1.5e300,
        std::numeric_limits<double>::denorm_min(),
        QString(),
        QStringLiteral("Captures VELTO à 09.05 — 日本語 🎥"),
        Bytes(),
        Bytes(QByteArray(1, '\0')),
        Bytes(big),
        List{},
        Map{},
        List{List{List{}}, Map{{"k", List{1, "x", Map{}}}}},
        Map{{"pixels", Bytes(QByteArray("abcd"))}, {"w", 1}, {"h", 1}, {"é", 2.5}},
    };
    // Only the first 80 hex digits, or 40 bytes, are printed, or a failure of the 3 MiB case would
    // flood the log.
    for (const Value& v : cases)
        EXPECT_EQ(roundTrip(v), v) << encodeValue(v).flatten().toHex().left(80).data();
}

TEST(Codec, IntegersKeepTheirWidth) {
    // A 5 stored as 64 bits must not shrink on the way, although Value::integer would choose 32
    // bits for it. 1 << 40 doesn't fit in 32 bits and gets 64.
    EXPECT_EQ(roundTrip(int64_t(5)).kind(), Value::Kind::int64);
    EXPECT_EQ(Value::integer(5).kind(), Value::Kind::int32);
    EXPECT_EQ(Value::integer(int64_t(1) << 40).kind(), Value::Kind::int64);
}

TEST(Codec, LargeBytesCrossWithoutACopy) {
    const QByteArray frame(1 << 20, 'x');
    const Value sent = Map{{"pixels", Bytes(frame)}, {"w", 512}};
    const Message message = encodeValue(sent);
    const Value got = decodeValue(message);
    ASSERT_EQ(got, sent);
    const Value* pixels = got.find("pixels");
    ASSERT_TRUE(pixels && pixels->asBytes());
    // Equal content would also pass with a copy; the same address proves that the decoded value
    // still points into frame.
    EXPECT_EQ(pixels->asBytes()->data(), reinterpret_cast<const uint8_t*>(frame.constData()));

    // Received as one array, the bytes are a slice of that array.
    const QByteArray wire = message.flatten();
    const Value flat = decodeValue(wire);
    const auto* start = reinterpret_cast<const uint8_t*>(wire.constData());
    const uint8_t* data = flat.find("pixels")->asBytes()->data();
    // Strictly greater, because the map's tag and the key come before the pixels in the array.
    EXPECT_TRUE(data > start && data < start + wire.size());
}

// Bytes owned elsewhere (a backend's frame) cross without a copy and keep their owner alive for
// as long as any view of them lives.
TEST(Codec, BorrowedBytesKeepTheirOwnerAlive) {
    // Tells whether the owner still exists without keeping it alive.
    std::weak_ptr<const QByteArray> watch;
    Value got;
    {
        auto owner = std::make_shared<const QByteArray>(1 << 20, 'y');
        watch = owner;
        const auto* data = reinterpret_cast<const uint8_t*>(owner->constData());
        const Message message = encodeValue(Bytes::external(data, owner->size(), owner));
        // Drops the test's own reference. The message goes at the end of the block, so after it
        // only got can keep the bytes alive.
        owner.reset();
        got = decodeValue(message);
        ASSERT_TRUE(got.asBytes());
        EXPECT_EQ(got.asBytes()->data(), data);
    }
    EXPECT_FALSE(watch.expired());
    // Taken before got is cleared and compared after the owner is gone, so it must hold its own
    // three bytes.
    const QByteArray copy = got.asBytes()->mid(1, 3).toByteArray();
    got = Value();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(copy, "yyy") << "a copy of its own";
}

// A message may arrive cut into parts anywhere, even inside a number or a string.
TEST(Codec, DecodesTheSameWhereverTheMessageIsCut) {
    const Value v = Map{{"path", "/home/é/Captures VELTO/x.png"},
                        {"w", int64_t(1) << 40},
                        {"pixels", Bytes(QByteArray("0123456789abcdef"))},
                        {"scale", 1.25},
                        {"windows", List{1, 2, 3, 4}},
                        {"ok", true}};
    const QByteArray wire = encodeValue(v).flatten();
    // Tries each first cut; the second moves on in steps of 7 from there to limit the number of
    // pairs. Parts may be empty, as when a is 0 or b equals a.
    for (qsizetype a = 0; a <= wire.size(); ++a) {
        for (qsizetype b = a; b <= wire.size(); b += 7) {
            Message parts;
            parts.append(Bytes(wire.left(a)));
            parts.append(Bytes(wire.mid(a, b - a)));
            parts.append(Bytes(wire.mid(b)));
            ASSERT_EQ(decodeValue(parts), v) << "cut at " << a << " and " << b;
        }
    }
    // 10 bytes plus size - 11 make size - 1: only the last byte is missing, and the decoder must
    // notice it across two parts.
    Message truncated;
    truncated.append(Bytes(wire.left(10)));
    truncated.append(Bytes(wire.mid(10, wire.size() - 11)));
    EXPECT_THROW(decodeValue(truncated), DecodeError);
}

TEST(Codec, CallsAndRepliesRoundTrip) {
    const MethodCall call{QStringLiteral("saveImage"), Map{{"path", "/tmp/é.png"}, {"jpg", true}}};
    const MethodCall back = decodeCall(encodeCall(call));
    EXPECT_EQ(back.method, call.method);
    EXPECT_EQ(back.argument, call.argument);

    const Reply ok = decodeReply(encodeReply(Reply::success(List{true, false})));
    EXPECT_EQ(ok.kind, Reply::Kind::success);
    EXPECT_EQ(ok.value, Value(List{true, false}));

    const Reply err = decodeReply(encodeReply(Reply::error("code", "message")));
    EXPECT_EQ(err.kind, Reply::Kind::error);
    EXPECT_EQ(err.errorCode, "code");
    EXPECT_EQ(err.errorMessage, "message");

    EXPECT_EQ(decodeReply(encodeReply(Reply::notImplemented())).kind, Reply::Kind::notImplemented);
}

TEST(Codec, RejectsMalformedMessages) {
    // Each pair of bytes opens a list of one item, which is the next list: 100000 levels in 200000
    // bytes. The decoder must refuse this before its recursion exhausts the stack.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i) deep.append(char(12)).append(char(1));
    // Each entry breaks one rule. For example, the string claims 5 bytes but 3 follow, and the
    // list count ff7f means 16383 items with one byte left. The overflowing length is 2^64 - 1,
    // which would wrap if added to a position.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"unknown tag", QByteArray::fromHex("63")},
        {"truncated int32", QByteArray::fromHex("030102")},
        {"truncated double", QByteArray::fromHex("06000000")},
        {"string longer than message", QByteArray::fromHex("0705616263")},
        {"bytes length overflows", QByteArray::fromHex("08ffffffffffffffffff01")},
        {"varint too long", QByteArray::fromHex("08ffffffffffffffffffff01")},
        {"list count beyond bytes", QByteArray::fromHex("0cff7f00")},
        {"invalid utf-8", QByteArray::fromHex("0702c328")},
        {"trailing bytes", QByteArray::fromHex("0000")},
        {"map key truncated", QByteArray::fromHex("0d0105")},
        {"nesting bomb", deep},
    };
    for (const auto& [name, bytes] : cases) EXPECT_THROW(decodeValue(bytes), DecodeError) << name;

    // A call must begin with its method name as a string; here an integer stands in its place.
    EXPECT_THROW(decodeCall(encodeValue(int32_t(1)).flatten() + encodeValue({}).flatten()),
                 DecodeError);
    EXPECT_THROW(decodeReply(QByteArray::fromHex("09")), DecodeError);
    EXPECT_THROW(decodeReply(QByteArray::fromHex("01 03 01000000 00")), DecodeError);
}

// Exits with 0 when the message is refused as malformed within 1 GiB of address space.
[[noreturn]] void decodeWithinAGigabyte(const QByteArray& message) {
    // The cap holds for the whole process and can't be lifted again without privileges, so this
    // may run only in a child process.
    const rlimit cap{1L << 30, 1L << 30};
    setrlimit(RLIMIT_AS, &cap);
    try {
        decodeValue(message);
    } catch (const DecodeError&) {
        // Leaves at once, without exit handlers. A failed allocation isn't caught here, so it
        // never yields the 0 the test expects.
        std::_Exit(0);
    }
    std::_Exit(1);
}

// Nested lists that each claim as many items as there are bytes left: were the items built
// before they are read, this small message would ask for gigabytes. The decoding runs in a child
// process with its address space capped, where an allocation that large fails.
TEST(CodecDeathTest, CountsReserveNothingBeforeTheirItemsAreRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap allows";
#else
    constexpr qsizetype size = 4 << 20;
    QByteArray bomb;
    for (int level = 0; level < 60; ++level) {
        bomb.append(char(12));
        // Writes the count seven bits at a time, lowest first, with the high bit set while more
        // follow. 4194304 - 1000 = 4193304 takes 4 bytes, so 60 levels use 300 bytes and 4194004
        // remain: each count stays below the bytes left, and a check against them alone lets it
        // through. Reserved up front, the 60 lists would hold about 251 million items, some 2 GB
        // even at 8 bytes each.
        for (uint64_t n = size - 1000;; n >>= 7) {
            bomb.append(char((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
            if (n <= 0x7f) break;
        }
    }
    bomb.append(QByteArray(size - bomb.size(), char(0x63)));  // items of an unknown kind
    // Code 0 means the decoder reached the unknown item and threw DecodeError within the cap; any
    // other ending fails.
    EXPECT_EXIT(decodeWithinAGigabyte(bomb), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace velto::channel
