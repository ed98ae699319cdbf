/*
 * Runs method calls over an in-process pair of messengers and checks what the caller gets back.
 * One test has the handler answer by method name, others leave out the handler or the peer, send
 * bytes that are not a proper call, or notify without waiting for a reply. Replies and
 * notifications arrive through the Qt event loop, so each test waits by running that loop before
 * it checks results.
 */
#include "method_channel.h"

#include "support/wait_for.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace velto::channel {
namespace {

TEST(MethodChannel, CallsAreAnsweredAcrossThePair) {
    auto [a, b] = Messenger::createPair();
    // The pair is declared before the channels built on it, so it is destroyed after them.
    MethodChannel app(*a, "velto/native"), host(*b, "velto/native");
    host.setCallHandler([](MethodCall call, MethodChannel::Respond respond) {
        if (call.method == "echo")
            respond(Reply::success(call.argument));
        else
            respond(Reply::notImplemented());
    });
    const Reply echo = velto::test::waitFor(app.invoke("echo", Map{{"x", 3}}));
    EXPECT_EQ(echo.kind, Reply::Kind::success);
    EXPECT_EQ(echo.value, Value(Map{{"x", 3}}));
    EXPECT_EQ(velto::test::waitFor(app.invoke("nope")).kind, Reply::Kind::notImplemented);
}

TEST(MethodChannel, MissingHandlerOrPeerReadsAsNotImplemented) {
    auto [a, b] = Messenger::createPair();
    MethodChannel app(*a, "velto/native");
    EXPECT_EQ(velto::test::waitFor(app.invoke("capture")).kind, Reply::Kind::notImplemented);
    // Until here the peer existed but had no channel; from here there is no peer at all, and the
    // result must be the same.
    b.reset();
    EXPECT_EQ(velto::test::waitFor(app.invoke("capture")).kind, Reply::Kind::notImplemented);
}

TEST(MethodChannel, MalformedCallGetsAnErrorReply) {
    auto [a, b] = Messenger::createPair();
    MethodChannel host(*b, "velto/native");
    bool handled = false;
    host.setCallHandler([&](MethodCall, MethodChannel::Respond respond) {
        handled = true;
        respond(Reply::success({}));
    });
    QByteArray reply;
    // Kept apart from reply so that an empty reply still ends the wait and is judged by
    // decodeReply.
    bool answered = false;
    // Sending raw bytes skips invoke and its encoding, so the receiving channel must reject them
    // itself, before its handler runs.
    a->send("velto/native", QByteArray::fromHex("07ff"), [&](Message r) {
        reply = r.flatten();
        answered = true;
    });
    while (!answered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(handled);
    EXPECT_EQ(decodeReply(reply).kind, Reply::Kind::error);
}

TEST(MethodChannel, NotifyReachesTheHandlerWithoutAReply) {
    auto [a, b] = Messenger::createPair();
    MethodChannel app(*a, "velto/native"), host(*b, "velto/native");
    std::vector<int> ids;
    // The direction is reversed here: host notifies and app handles. The handler still calls
    // respond, though notify has no one waiting for the result.
    app.setCallHandler([&](MethodCall call, MethodChannel::Respond respond) {
        ids.push_back(*call.argument.asInt32());
        respond(Reply::success({}));
    });
    host.notify("hotkey", 1);
    host.notify("hotkey", 3);
    while (ids.size() < 2) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace velto::channel
