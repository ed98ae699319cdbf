/*
 * Checks how a native capture reply becomes a Shot: fields are read by strict type, pixels are
 * shared rather than copied, and crops are rounded and kept inside the image. A helper builds one
 * valid reply, and each failure case spoils one field of a fresh copy. The last test sends replies
 * through a scripted channel, so the same reading is exercised behind the asynchronous native
 * calls.
 */
#include "services/shot.h"
#include "services/monitor.h"
#include "services/reply_fields.h"

#include "native.h"
#include "support/wait_for.h"

#include "scripted_host.h"

#include <QImage>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace velto {
namespace {

using channel::Bytes;
using channel::List;
using channel::Map;
using channel::Value;

// w × h BGRA pixels where every byte differs from its neighbours.
Bytes pattern(int w, int h) {
    QByteArray bytes(qsizetype(w) * h * 4, Qt::Uninitialized);
    // Byte 0 is 0, byte 1 is 7 and byte 400, the start of the second row at 100 pixels wide, is
    // 2801 % 251 = 40, so a crop from a wrong offset gives different bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 400) % 251);
    return Bytes(bytes);
}

// The windows list is flat, with left, top, right, bottom for each window: 5, 6, 50, 40 reads as a
// 45 × 34 rectangle at (5, 6). The trailing 7, 8 is an incomplete group and is expected to be
// dropped.
Map captureReply(int w, int h) {
    return Map{{"x", -1920},
               {"y", int64_t(0)},
               {"w", w},
               {"h", h},
               {"scale", 1},
               {"cx", 5},
               {"cy", 6},
               {"pixels", pattern(w, h)},
               {"windows", List{0, 1, 20, 21, 5, 6, 50, 40, 7, 8}}};
}

TEST(ShotTest, ReadsTheReplyAndSharesThePixels) {
    const Value reply = captureReply(100, 50);
    const Shot shot(reply);
    EXPECT_EQ(shot.x(), -1920);
    EXPECT_EQ(shot.w(), 100);
    EXPECT_EQ(shot.scale(), 1.0);
    EXPECT_EQ(shot.cursor(), QPointF(5, 6));
    // Equal addresses prove that the shot uses the reply's own buffer.
    EXPECT_EQ(shot.pixels().data(), reply.find("pixels")->asBytes()->data());
    EXPECT_EQ(shot.windows(), (std::vector<QRectF>{QRectF(0, 1, 20, 20), QRectF(5, 6, 45, 34)}));
}

TEST(ShotTest, AWronglyTypedReplyFailsTheConstruction) {
    // Integer fields refuse a real even when it is whole, while scale accepts the integer 1. The
    // short pixels hold 100 × 49 × 4 = 19600 bytes instead of 20000, and 2^40 does not fit a
    // 32-bit int.
    const std::vector<std::pair<const char*, std::function<void(Map&)>>> cases{
        {"x missing", [](Map& m) { m.erase("x"); }},
        {"windows missing", [](Map& m) { m.erase("windows"); }},
        {"x real", [](Map& m) { m["x"] = 1.0; }},
        {"cy null", [](Map& m) { m["cy"] = Value(); }},
        {"scale text", [](Map& m) { m["scale"] = "1"; }},
        {"pixels text", [](Map& m) { m["pixels"] = "abc"; }},
        {"windows of reals",
         [](Map& m) {
             m["windows"] = List{0, 0, 1.5, 1};
         }},
        {"windows a map", [](Map& m) { m["windows"] = Map{}; }},
        {"pixels short", [](Map& m) { m["pixels"] = pattern(100, 49); }},
        {"w zero", [](Map& m) { m["w"] = 0; }},
        {"h huge", [](Map& m) { m["h"] = int64_t(1) << 40; }},
    };
    for (const auto& [what, change] : cases) {
        Map reply = captureReply(100, 50);
        change(reply);
        EXPECT_THROW(Shot{Value(reply)}, ReplyError) << what;
    }
    EXPECT_THROW(Shot(Value(List{})), NativeError);
}

TEST(ShotTest, CropRoundsHalvesAwayAndStaysInsideTheShot) {
    const Value reply = captureReply(100, 50);
    const Shot shot(reply);
    const double nan = std::nan("");
    struct Case {
        QRectF rect;  // shot pixels, from left, top, right, bottom
        QRect area;
    };
    const auto ltrb = [](double l, double t, double r, double b) {
        return QRectF(QPointF(l, t), QPointF(r, b));
    };
    // Position and size are rounded separately. From -5.4 to 20.6 the left edge is clamped to 0
    // but the width stays 26; from 98 to 150 the width is cut to the 2 pixels left. Empty,
    // inverted, NaN and fully outside rectangles still give one pixel inside the shot.
    const std::vector<Case> cases{
        {ltrb(-5.4, -3, 20.6, 10), QRect(0, 0, 26, 13)},
        {ltrb(10, 10, 10.3, 20), QRect(10, 10, 1, 10)},
        {ltrb(98, 10, 150, 20), QRect(98, 10, 2, 10)},
        {ltrb(2.5, 1.5, 12.5, 11.49), QRect(3, 2, 10, 10)},
        {ltrb(-2.5, 0.49, 7.5, 3), QRect(0, 0, 10, 3)},
        {ltrb(120, 60, 130, 70), QRect(99, 49, 1, 1)},
        {ltrb(10, 10, 5, 5), QRect(10, 10, 1, 1)},
        {ltrb(nan, nan, nan, nan), QRect(0, 0, 1, 1)},
        {ltrb(0, 0, 100, 50), QRect(0, 0, 100, 50)},
    };
    const Bytes& pixels = shot.pixels();
    // Wraps the shot's buffer without copying, at 400 bytes per row, so QImage's own copy serves
    // as an independent expected crop.
    const QImage whole(pixels.data(), 100, 50, 400, QImage::Format_RGB32);
    for (const Case& c : cases) {
        EXPECT_EQ(shot.cropArea(c.rect), c.area) << c.rect.left() << "," << c.rect.top();
        const QImage expected = whole.copy(c.area);
        const Bytes crop = shot.crop(c.rect);
        // Rows of 32-bit pixels need no padding, so the sizes can be compared directly; the
        // comparison below relies on them being equal.
        ASSERT_EQ(crop.size(), expected.sizeInBytes());
        EXPECT_EQ(QByteArray::fromRawData(reinterpret_cast<const char*>(crop.data()), crop.size()),
                  QByteArray::fromRawData(reinterpret_cast<const char*>(expected.constBits()),
                                          expected.sizeInBytes()));
    }
    EXPECT_EQ(shot.crop(QRectF(0, 0, 100, 50)).data(), pixels.data()) << "whole shot shared";
}

TEST(NativeCaptureTest, RepliesBecomeShotsAndMonitorsOrFail) {
    // Attaches itself to Native for its lifetime, so it must exist before the calls. Replies are
    // looked up as each call arrives, which lets the test change them halfway.
    test::ScriptedHost host;
    host.replies["capture"] = channel::Reply::success(captureReply(4, 3));
    host.replies["cursorMonitor"] =
        channel::Reply::success(Map{{"x", 1920}, {"y", 0}, {"w", 2560}, {"h", 1440}, {"scale", 2}});
    EXPECT_EQ(test::waitFor(Native::capture()).h(), 3);
    const Monitor monitor = test::waitFor(Native::cursorMonitor());
    EXPECT_EQ(monitor.x(), 1920);
    EXPECT_EQ(monitor.h(), 1440);
    EXPECT_EQ(monitor.scale(), 2.0);

    host.replies["capture"] = channel::Reply::success(List{});
    // The height is left out, so the monitor cannot be read.
    host.replies["cursorMonitor"] =
        channel::Reply::success(Map{{"x", 0}, {"y", 0}, {"w", 1}, {"scale", 1.0}});
    EXPECT_THROW(test::waitFor(Native::capture()), ReplyError);
    EXPECT_THROW(test::waitFor(Native::cursorMonitor()), ReplyError);
}

}  // namespace
}  // namespace velto
