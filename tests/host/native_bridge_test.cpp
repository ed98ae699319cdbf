/*
 * Runs the app's end and the host's end of the method channel against each other inside one
 * process, over a connected pair of messengers. Calls go from the app's MethodChannel to
 * NativeBridge, and the tests wait for the reply. Hotkeys and launch requests go the other way,
 * from the bridge to handlers set on Native, so those tests turn the event loop until the handler
 * has run. CallArgs is checked alone, on values built by hand.
 */
#include "native_bridge.h"
#include "native.h"

#include "support/wait_for.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

TEST(CallArgs, ReadsByTheArgumentRules) {
    const Value arg = Map{{"i32", -5},
                          {"i64", int64_t(0x1'0000'0007)},
                          {"dbl", 3.0},
                          {"flag", true},
                          {"flagInt", 1},
                          {"text", "é"},
                          {"pixels", channel::Bytes(QByteArray("abcd"))},
                          {"pixelsText", "abcd"},
                          {"keys", List{1, int64_t(6), "x"}}};
    const CallArgs a(arg);
    EXPECT_EQ(a.integer("i32"), -5);
    // The value is 2^32 + 7. It is cut to its low half, not refused, so the default does not come
    // into play.
    EXPECT_EQ(a.integer("i64"), 7) << "low 32 bits";
    // A double is not an integer even when it is whole: 3.0 gives the default 9.
    EXPECT_EQ(a.integer("dbl", 9), 9);
    EXPECT_EQ(a.integer("missing", 3), 3);
    EXPECT_TRUE(a.boolean("flag", false));
    EXPECT_FALSE(a.boolean("flagInt", false));
    EXPECT_EQ(a.string("text"), "é");
    EXPECT_EQ(a.string("i32"), "");
    EXPECT_EQ(a.bytes("pixels")->size(), 4);
    EXPECT_FALSE(a.bytes("pixelsText"));
    const auto keys = a.integers("keys");
    ASSERT_TRUE(keys);
    // An element of the wrong type keeps its place as nullopt, so callers that group the list by
    // position do not slip.
    EXPECT_EQ(*keys, (std::vector<std::optional<int32_t>>{1, 6, std::nullopt}));

    // An argument that is no map reads like a map without keys: each lookup gives its default.
    const Value notAMap = List{1, 2};
    EXPECT_EQ(CallArgs(notAMap).integer("x", 4), 4);
    EXPECT_TRUE(CallArgs(notAMap).boolean("activate", true));
}

class Bridge : public ::testing::Test {
protected:
    Bridge() { Native::attach(&app); }
    // The body runs before the members are destroyed, so Native lets go of the channel while it
    // still exists.
    ~Bridge() override { Native::attach(nullptr); }

    // Declared first because the channel and the bridge are built on its two ends; it is also
    // destroyed after both.
    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair =
        channel::Messenger::createPair();
    channel::MethodChannel app{*pair.first, Native::channelName};
    NativeBridge bridge{*pair.second};
};

TEST_F(Bridge, UnknownMethodsAreNotImplemented) {
    const auto reply = velto::test::waitFor(app.invoke("teleport"));
    EXPECT_EQ(reply.kind, channel::Reply::Kind::notImplemented);
}

// A slow call does not let the next one start early, and the event loop keeps running meanwhile.
TEST_F(Bridge, TakesCallsOneAtATimeInArrivalOrder) {
    std::vector<QString> log;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    bridge.addMethod("slow", [&](const CallArgs& args) -> QCoro::Task<Value> {
        const int n = args.integer("n");
        log.push_back(QString("start %1").arg(n));
        QTimer t;
        t.start(50);
        co_await t;
        log.push_back(QString("end %1").arg(n));
        co_return n;
    });
    auto first = app.invoke("slow", Map{{"n", 1}});
    auto second = app.invoke("slow", Map{{"n", 2}});
    // The later call is awaited first: its answer can only come once the first call has run to its
    // end.
    EXPECT_EQ(velto::test::waitFor(std::move(second)).value, Value(2));
    EXPECT_EQ(velto::test::waitFor(std::move(first)).value, Value(1));
    EXPECT_EQ(log, (std::vector<QString>{"start 1", "end 1", "start 2", "end 2"}));
    // Two waits of 50 ms with a tick every 5 ms leave room for about 20 ticks; the low bar allows
    // for a busy machine.
    EXPECT_GT(ticks, 5);
}

TEST_F(Bridge, BrokenServiceAnswersNullNotAnError) {
    bridge.addMethod("broken", [](const CallArgs&) -> QCoro::Task<Value> {
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine, so the exception is kept in the task
        // instead of leaving the call itself.
        co_return Value();
    });
    const auto reply = velto::test::waitFor(app.invoke("broken"));
    EXPECT_EQ(reply.kind, channel::Reply::Kind::success);
    EXPECT_TRUE(reply.value.isNull());
}

TEST_F(Bridge, HotkeysReachTheApp) {
    std::vector<int> ids;
    Native::onHotkey([&](int id) { ids.push_back(id); });
    bridge.sendHotkey(2);
    while (ids.empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(ids, std::vector<int>{2});
}

// Both halves read the same request: every field the host sends arrives as the app's own.
TEST_F(Bridge, LaunchRequestsReachTheAppWithEveryField) {
    using Kind = LaunchRequest::Kind;
    using AppKind = velto::LaunchRequest::Kind;
    std::vector<velto::LaunchRequest> got;
    Native::onLaunch([&](velto::LaunchRequest r) { got.push_back(std::move(r)); });
    const LaunchRequest sent[] = {
        {Kind::screenshot, "rect", 0, {}},  {Kind::screenshot, "window", 3, {}},
        {Kind::screenshot, "full", 10, {}}, {Kind::screenshot, {}, {}, {}},
        {Kind::record, {}, {}, {}},         {Kind::open, {}, {}, "/tmp/é.png"},
        {Kind::show, {}, {}, {}},
    };
    for (const LaunchRequest& r : sent) bridge.sendLaunch(r);
    while (got.size() < std::size(sent))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The modes of the first four requests, in the order sent. The fourth was sent without one and
    // has to arrive as none, not as some default mode.
    const std::optional<ShotMode> modes[] = {ShotMode::rect, ShotMode::window, ShotMode::full,
                                             std::nullopt};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].kind, AppKind::screenshot);
        EXPECT_EQ(got[i].mode, modes[i]);
        EXPECT_EQ(got[i].delay, sent[i].delay);
    }
    EXPECT_EQ(got[4].kind, AppKind::record);
    EXPECT_EQ(got[5].kind, AppKind::open);
    EXPECT_EQ(got[5].file, "/tmp/é.png");
    EXPECT_EQ(got[6].kind, AppKind::show);
}

}  // namespace
}  // namespace velto::host
