/*
 * Checks both directions of the Native wrappers over a messenger pair. Outgoing calls reach a
 * handler that stores them and answers from a table; the tests then compare the converted result
 * and the argument map that was sent. Incoming calls start at the host's end and must reach the
 * hotkey callback. Replies are set before each call, since a method without one is answered as not
 * implemented and makes the wrapper throw.
 */
#include "native.h"

#include "support/wait_for.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace velto {
namespace {

using channel::List;
using channel::Map;
using channel::MethodCall;
using channel::MethodChannel;
using channel::Reply;
using channel::Value;

// A scripted host: answers each method with a fixed reply and records the calls.
class NativeWrappers : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so both channel ends exist before
    // Native is attached.
    NativeWrappers() {
        Native::attach(&app);
        host.setCallHandler([this](MethodCall call, MethodChannel::Respond respond) {
            calls.push_back(call);
            const auto it = replies.find(call.method);
            respond(it == replies.end() ? Reply::notImplemented() : it->second);
        });
    }
    // Runs before the members are destroyed, so Native lets go of app while it still exists.
    ~NativeWrappers() override { Native::attach(nullptr); }

    // Must stay declared before app and host, which are built on its two messengers and must be
    // destroyed before them.
    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair =
        channel::Messenger::createPair();
    MethodChannel app{*pair.first, Native::channelName};
    MethodChannel host{*pair.second, Native::channelName};
    std::map<QString, Reply> replies;
    std::vector<MethodCall> calls;
};

TEST_F(NativeWrappers, BoolResultIsTrueOnlyForTrue) {
    // There is no conversion to bool: the number 1, the text "true" and null all read as false,
    // without an error.
    const std::vector<std::pair<Value, bool>> cases{
        {true, true}, {false, false}, {Value(), false}, {int32_t(1), false}, {"true", false}};
    for (const auto& [reply, expected] : cases) {
        replies["copyImage"] = Reply::success(reply);
        EXPECT_EQ(test::waitFor(Native::copyImage({}, 1, 1)), expected);
    }
    const Map& sent = *calls.back().argument.asMap();
    // The call above gives no fourth argument, yet "rgba" is sent as false by default.
    EXPECT_EQ(sent.at("rgba"), Value(false));
    EXPECT_EQ(sent.at("w"), Value(1));
}

TEST_F(NativeWrappers, WrongReplyKindsFailTheCall) {
    // Each reply succeeds but has the wrong kind: a list for a map, a map for a list, and a double
    // for an integer, refused although 2.0 is whole.
    replies["folders"] = Reply::success(List{});
    replies["hotkeys"] = Reply::success(Map{});
    replies["outputIndex"] = Reply::success(2.0);
    EXPECT_THROW(test::waitFor(Native::folders()), NativeError);
    EXPECT_THROW(test::waitFor(Native::hotkeys({1, 6, 65})), NativeError);
    EXPECT_THROW(test::waitFor(Native::outputIndex(0, 0)), NativeError);
    // No reply is set for "hide" yet, so this is the not-implemented path; the next call takes the
    // error path. Both end in the same exception type.
    EXPECT_THROW(test::waitFor(Native::hide()), NativeError) << "not implemented";
    replies["hide"] = Reply::error("x", "y");
    EXPECT_THROW(test::waitFor(Native::hide()), NativeError);
}

TEST_F(NativeWrappers, RepliesAreCopiedOut) {
    replies["folders"] = Reply::success(Map{{"pictures", "/home/u/Images"}, {"videos", ""}});
    // One entry per hotkey; null counts as not registered, the same as false.
    replies["hotkeys"] = Reply::success(List{true, false, Value()});
    // A 64-bit integer is accepted and −1 passes through as a plain value, not as a failure.
    replies["outputIndex"] = Reply::success(int64_t(-1));
    const auto folders = test::waitFor(Native::folders());
    EXPECT_EQ(folders.at("pictures"), "/home/u/Images");
    EXPECT_EQ(folders.at("videos"), "");
    // The nine numbers are three keys of three numbers each, sent as one flat list, hence three
    // results.
    EXPECT_EQ(test::waitFor(Native::hotkeys({1, 6, 65, 2, 6, 69, 3, 0, 44})),
              (std::vector<bool>{true, false, false}));
    EXPECT_EQ(calls.back().argument, Value(Map{{"keys", List{1, 6, 65, 2, 6, 69, 3, 0, 44}}}));
    EXPECT_EQ(test::waitFor(Native::outputIndex(-1920, 0)), -1);
}

TEST_F(NativeWrappers, CallsCarryTheirKeys) {
    // Four names serve five calls, because hideFrame is sent as "frame" with "show" false. A
    // wrapper using another name would get no reply and throw.
    for (const char* m : {"cover", "uncover", "frame", "exclude"}) replies[m] = Reply::success({});
    test::waitFor(Native::cover(1, 2, 3, 4, false));
    test::waitFor(Native::uncover());
    test::waitFor(Native::frame(5, 6, 7, 8, 3));
    test::waitFor(Native::hideFrame());
    test::waitFor(Native::exclude(true));
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].argument,
              Value(Map{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}, {"activate", false}}));
    // Uncovering carries "show" true here.
    EXPECT_EQ(calls[1].argument, Value(Map{{"show", true}}));
    EXPECT_EQ(calls[2].argument,
              Value(Map{{"x", 5}, {"y", 6}, {"w", 7}, {"h", 8}, {"t", 3}, {"show", true}}));
    EXPECT_EQ(calls[3].argument, Value(Map{{"show", false}}));
    EXPECT_EQ(calls[4].argument, Value(Map{{"on", true}}));
}

TEST_F(NativeWrappers, IncomingCallsAreAnsweredAndHotkeysForwarded) {
    std::vector<int> ids;
    Native::onHotkey([&](int id) { ids.push_back(id); });
    std::vector<Reply> answers;
    // "hotkey" with text and the unknown "other" must not reach the callback, while a 64-bit 3
    // must. All four still get a success with null, so the host sees no error.
    for (const auto& [method, arg] : std::vector<std::pair<QString, Value>>{
             {"hotkey", 2}, {"hotkey", "x"}, {"other", 1}, {"hotkey", int64_t(3)}})
        answers.push_back(test::waitFor(host.invoke(method, arg)));
    EXPECT_EQ(ids, (std::vector<int>{2, 3}));
    for (const Reply& r : answers) {
        EXPECT_EQ(r.kind, Reply::Kind::success);
        EXPECT_TRUE(r.value.isNull());
    }
}

}  // namespace
}  // namespace velto
