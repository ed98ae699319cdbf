// The requests of a start of the program: their form on the single-instance socket, read back
// from pieces and from hostile bytes, and their hand-over once the app has started.
#include "launch_queue.h"
#include "request_frame.h"

#include "codec.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

using channel::Map;
using channel::Value;
using Kind = LaunchRequest::Kind;
using Status = RequestFrameReader::Status;

// Puts the body's length in front as four big-endian bytes; the length does not count those four.
QByteArray framed(const QByteArray& body) {
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), header.data());
    return header + body;
}

// The frame and the encoding are valid here, so a refusal can only come from what the value says.
QByteArray framedValue(const Value& value) {
    return framed(channel::encodeValue(value).flatten());
}

TEST(RequestFrame, EveryRequestCrossesWholeEvenByteByByte) {
    const LaunchRequest requests[] = {
        {},
        {Kind::screenshot, {}, {}, {}},
        {Kind::screenshot, "window", 10, {}},
        {Kind::record, {}, {}, {}},
        {Kind::open, {}, {}, QStringLiteral("/home/ana/Images/été 2025.png")},
    };
    for (const LaunchRequest& request : requests) {
        const QByteArray frame = frameRequest(request);
        RequestFrameReader whole;
        // Bytes after the announced length must neither spoil the request nor become part of it.
        EXPECT_EQ(whole.feed(frame + "trailing"), Status::complete);
        EXPECT_EQ(whole.request(), request);

        RequestFrameReader pieces;
        // Before each byte the reader must still be incomplete and ask for more, so finishing
        // early, even by one byte, fails. Once complete, it wants nothing further.
        for (char byte : frame) {
            ASSERT_EQ(pieces.status(), Status::incomplete);
            ASSERT_GT(pieces.wanted(), 0);
            pieces.feed(QByteArray(1, byte));
        }
        EXPECT_EQ(pieces.status(), Status::complete);
        EXPECT_EQ(pieces.request(), request);
        EXPECT_EQ(pieces.wanted(), 0);
    }
}

TEST(RequestFrame, HostileOrWrongMessagesAreRefused) {
    QByteArray huge(4, Qt::Uninitialized);
    // Only the header is sent: a length one above the limit must be refused at once, without
    // waiting for the body.
    qToBigEndian(quint32(kMaxRequestBytes + 1), huge.data());
    const QByteArray hugeCount = QByteArray("\x0c\xff\xff\xff\xff\x0f", 6);  // a list of 4 G items
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The wrapping delay is 2^32 + 3. Cut down to 32 bits it would become 3, so the range has to
    // be checked on the full 64-bit number.
    const Case cases[] = {
        {"longer than allowed", huge},
        {"empty body", framed({})},
        {"garbage", framed("\xfe\xfe\xfe garbage")},
        {"a count the bytes cannot hold", framed(hugeCount)},
        {"not a map", framedValue("screenshot")},
        {"unknown action", framedValue(Map{{"action", "erase"}})},
        {"unknown mode", framedValue(Map{{"action", "screenshot"}, {"mode", "wide"}})},
        {"delay of 7", framedValue(Map{{"action", "screenshot"}, {"delay", 7}})},
        {"delay that wraps to 3",
         framedValue(Map{{"action", "screenshot"}, {"delay", int64_t(0x100000003)}})},
        {"relative file", framedValue(Map{{"action", "open"}, {"file", "a.png"}})},
        {"no file", framedValue(Map{{"action", "open"}})},
        {"a field of another action", framedValue(Map{{"action", "record"}, {"mode", "full"}})},
    };
    for (const Case& c : cases) {
        RequestFrameReader reader;
        EXPECT_EQ(reader.feed(c.bytes), Status::invalid) << c.name;
        // Wanting nothing tells the caller to stop reading from a sender whose message was
        // refused.
        EXPECT_EQ(reader.wanted(), 0) << c.name;
    }
}

TEST(LaunchQueue, HoldsRequestsUntilTheAppHasStartedThenPassesThemOn) {
    // Declared before the queue, whose callback refers to it, so that it outlives the queue.
    std::vector<LaunchRequest> delivered;
    LaunchQueue queue([&](const LaunchRequest& r) { delivered.push_back(r); });
    const LaunchRequest record{Kind::record, {}, {}, {}};
    const LaunchRequest shot{Kind::screenshot, "full", {}, {}};
    queue.push(record);
    // With the record request, kMaxWaiting + 6 requests are pushed before the app is ready. The
    // six newest are dropped, and the oldest must still come out first.
    for (size_t i = 0; i < LaunchQueue::kMaxWaiting + 5; ++i) queue.push(shot);
    EXPECT_TRUE(delivered.empty());
    queue.ready();
    ASSERT_EQ(delivered.size(), LaunchQueue::kMaxWaiting) << "the excess was dropped";
    EXPECT_EQ(delivered.front(), record);
    // The requests held after the first were all screenshots, so a record request at the end can
    // only be this one, delivered without another ready().
    queue.push(record);
    EXPECT_EQ(delivered.back(), record) << "at once after start-up";
}

}  // namespace
}  // namespace velto::host
