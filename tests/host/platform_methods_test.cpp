// The channel contract of the host, once, against a platform that only records what it is asked.
#include "platform_methods.h"
#include "native.h"
#include "native_bridge.h"
#include "platform.h"

#include "support/wait_for.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace velto::host {
namespace {

using channel::List;
using channel::Map;
using channel::Reply;
using channel::Value;

std::string text(const DesktopRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h);
}

// Answers waiting operations on the next turn of the event loop, or never calls back at all (as a
// platform destroyed during the wait).
class FakePlatform : public Platform {
public:
    // One entry for each request, in order. Two methods leave no entry: folders and onHotkey.
    std::vector<std::string> log;
    bool dropCallbacks = false;
    bool hiddenBefore = false;  // what "hide" tells of the window
    // Handed back by setHotkeys as it stands, however many bindings were asked for.
    std::vector<bool> hotkeyResults;
    std::function<void(int32_t)> hotkeyPressed;
    // One row of two pixels at four bytes each, to match the rectangle that capture reports.
    QByteArray grabbed = QByteArray(2 * 1 * 4, '\x7f');
    bool grabLater = false;  // the grab comes on a later turn, as from a desktop service
    bool windowsListed = true;
    std::optional<CastAnswer> cast;  // none: the platform's default answer

    ScreenGrab capture() override {
        log.push_back("capture");
        // The grab carries this owner along with the raw pointer, so the pixels outlive this call
        // and do not depend on the member.
        auto owner = std::make_shared<const QByteArray>(grabbed);
        return {
            {{-1920, 0, 2, 1}, 1.5},
            5,
            -6,
            {reinterpret_cast<const uint8_t*>(owner->constData()), size_t(owner->size()), owner},
            {0, 0, 2, 1},
            windowsListed};
    }
    void captureLater(Done<ScreenGrab> done) override {
        // Here done runs before captureLater returns, so the host has to cope with an answer that
        // comes inside its own request.
        if (!grabLater) return done(capture());
        // The grab itself is put off too: "capture" enters the log on the later turn, and not at
        // all when callbacks are dropped.
        later([this, done] { done(capture()); });
    }
    MonitorInfo cursorMonitor() override {
        log.push_back("cursorMonitor");
        return {{10, 20, 30, 40}, 2.0};
    }
    int32_t outputIndex(int32_t x, int32_t y) override {
        log.push_back("outputIndex " + std::to_string(x) + "," + std::to_string(y));
        return 7;
    }
    void hide(std::function<void(bool)> done) override {
        log.push_back("hide");
        // The answer is copied now, so changing hiddenBefore during the wait does not alter a hide
        // already under way.
        later([done, settled = hiddenBefore] { done(settled); });
    }
    void cover(const DesktopRect& r, bool activate) override {
        log.push_back("cover " + text(r) + (activate ? " activate" : ""));
    }
    void expectCover() override { log.push_back("expectCover"); }
    void uncover(bool show) override { log.push_back(show ? "uncover show" : "uncover"); }
    bool exclude(bool on) override {
        log.push_back(on ? "exclude on" : "exclude off");
        return on;
    }
    void showFrame(const DesktopRect& r, int32_t t) override {
        log.push_back("frame " + text(r) + " t" + std::to_string(t));
    }
    void hideFrame() override { log.push_back("hideFrame"); }
    void foreground() override { log.push_back("foreground"); }
    std::vector<bool> setHotkeys(const std::vector<HotkeyBinding>& hotkeys) override {
        // Without bindings the entry stays the bare word, which tells an empty request from no
        // request.
        std::string entry = "hotkeys";
        for (const HotkeyBinding& h : hotkeys)
            entry += " " + std::to_string(h.id) + "/" + std::to_string(h.modifiers) + "/" +
                     std::to_string(h.key);
        log.push_back(entry);
        return hotkeyResults;
    }
    void onHotkey(std::function<void(int32_t)> pressed) override { hotkeyPressed = pressed; }
    bool copyImage(const PictureData& p) override {
        log.push_back("copy " + std::to_string(p.w) + "x" + std::to_string(p.h) +
                      (p.rgba ? " rgba" : "") + " " + std::to_string(p.pixels.size));
        return true;
    }
    void saveImage(const PictureData& p, const std::string& path, bool jpg,
                   Done<bool> done) override {
        log.push_back("save " + std::to_string(p.w) + "x" + std::to_string(p.h) + " " + path +
                      (jpg ? " jpg" : ""));
        later([done] { done(true); });
    }
    UserFolders folders() override { return {"/p/é", ""}; }
    void soundStart(const std::string& path, Done<bool> done) override {
        log.push_back("soundStart " + path);
        later([done] { done(true); });
    }
    void soundPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
    void soundStop(std::function<void()> done) override {
        log.push_back("soundStop");
        later([done] { done(); });
    }
    void castStart(const DesktopRect& area, const DesktopRect& monitor,
                   Done<CastAnswer> done) override {
        log.push_back("castStart " + text(area) + " on " + text(monitor));
        // With no answer set, the base class decides, so the test covers what a platform without
        // its own cast support replies.
        if (!cast) return Platform::castStart(area, monitor, std::move(done));
        later([done, answer = *cast] { done(answer); });
    }
    void castStop() override { log.push_back("castStop"); }

private:
    void later(std::function<void()> call) {
        // The function is destroyed uncalled, and its copy of done with it; nothing else tells the
        // waiting side that no answer will come.
        if (dropCallbacks) return;
        QTimer::singleShot(0, [call] { call(); });
    }
};

class Contract : public ::testing::Test {
protected:
    Contract() {
        // All members exist by the time this body runs. Each report about the window is appended
        // to flow, in order.
        addPlatformMethods(bridge, platform, [this](bool inFlow) { flow.push_back(inFlow); });
    }

    Reply call(const char* method, Value argument = {}) {
        return test::waitFor(app.invoke(QString::fromLatin1(method), std::move(argument)));
    }
    // The reply's value, expecting success, and what the platform was asked meanwhile.
    std::pair<Value, std::vector<std::string>> run(const char* method, Value argument = {}) {
        // Emptied first, so the log returned holds only what this one call caused.
        platform.log.clear();
        const Reply reply = call(method, std::move(argument));
        EXPECT_EQ(reply.kind, Reply::Kind::success) << method;
        return {reply.value, platform.log};
    }

    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair =
        channel::Messenger::createPair();
    channel::MethodChannel app{*pair.first, Native::channelName};
    // Declared before the bridge and so destroyed after it: the methods registered on the bridge
    // use this platform.
    FakePlatform platform;
    NativeBridge bridge{*pair.second};
    std::vector<bool> flow;
};

using Log = std::vector<std::string>;

// A call, what the platform is then asked, and the reply.
struct Case {
    const char* method;
    Value argument;
    // Compared as a whole, so an extra request or another order fails as well.
    Log asked;
    Value reply;
};

TEST_F(Contract, EveryMethodReadsItsArgumentsWithTheirDefaults) {
    // Exactly a 2 × 2 picture at four bytes a pixel. The 1 × 3 case needs only 12 of the 16, so a
    // longer buffer is accepted.
    const Value bytes16 = channel::Bytes(QByteArray(16, '\x01'));
    // Missing coordinates read as 0, "activate" and "show" of "uncover" as true, the other flags
    // as false, and the frame's thickness as 3. A flag of the wrong type counts as missing:
    // "activate" given as 1 stays true by default. The x of "outputIndex" is 2^32 + 5 and arrives
    // as 5. With "cover" set, "hide" announces the cover before it hides.
    const Case cases[] = {
        {"cover", Map{{"x", -5}, {"y", 6}, {"w", 7}, {"h", 8}}, {"cover -5,6,7,8 activate"}, {}},
        {"cover", Map{{"w", 1}, {"h", 1}, {"activate", false}}, {"cover 0,0,1,1"}, {}},
        {"cover", Map{{"w", 1}, {"h", 1}, {"activate", 1}}, {"cover 0,0,1,1 activate"}, {}},
        {"uncover", {}, {"uncover show"}, {}},
        {"uncover", Map{{"show", false}}, {"uncover"}, {}},
        {"exclude", {}, {"exclude off"}, false},
        {"exclude", Map{{"on", true}}, {"exclude on"}, true},
        {"frame", {}, {"hideFrame"}, {}},
        {"frame",
         Map{{"show", true}, {"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}},
         {"frame 1,2,3,4 t3"},
         {}},
        {"frame", Map{{"show", true}, {"w", 3}, {"h", 4}, {"t", 9}}, {"frame 0,0,3,4 t9"}, {}},
        {"foreground", List{1}, {"foreground"}, {}},
        {"outputIndex", Map{{"x", int64_t(0x1'0000'0005)}, {"y", -2}}, {"outputIndex 5,-2"}, 7},
        {"outputIndex", {}, {"outputIndex 0,0"}, 7},
        {"hide", {}, {"hide"}, false},
        {"hide", Map{{"cover", true}}, {"expectCover", "hide"}, false},
        {"hide", Map{{"cover", false}}, {"hide"}, false},
        {"cursorMonitor",
         {},
         {"cursorMonitor"},
         Map{{"x", 10}, {"y", 20}, {"w", 30}, {"h", 40}, {"scale", 2.0}}},
        {"folders", {}, {}, Map{{"pictures", "/p/é"}, {"videos", ""}}},
        {"copyImage", Map{{"pixels", bytes16}, {"w", 2}, {"h", 2}}, {"copy 2x2 16"}, true},
        {"copyImage",
         Map{{"pixels", bytes16}, {"w", 1}, {"h", 3}, {"rgba", true}},
         {"copy 1x3 rgba 16"},
         true},
        {"saveImage",
         Map{{"pixels", bytes16}, {"w", 2}, {"h", 2}, {"path", "/t/é.png"}},
         {"save 2x2 /t/é.png"},
         true},
        {"saveImage",
         Map{{"pixels", bytes16}, {"w", 2}, {"h", 2}, {"path", "a"}, {"jpg", true}},
         {"save 2x2 a jpg"},
         true},
        {"loopbackStart", Map{{"path", "/w/sys.wav"}}, {"soundStart /w/sys.wav"}, true},
        {"loopbackPause", Map{{"paused", true}}, {"pause"}, {}},
        {"loopbackPause", {}, {"resume"}, {}},
        {"loopbackStop", {}, {"soundStop"}, {}},
    };
    for (const Case& c : cases) {
        const auto [reply, asked] = run(c.method, c.argument);
        EXPECT_EQ(asked, c.asked) << c.method;
        EXPECT_EQ(reply, c.reply) << c.method;
    }
}

TEST_F(Contract, CaptureRepliesWithTheNineKeys) {
    const auto [reply, asked] = run("capture");
    // The window rectangle arrives as four plain numbers in one flat list. No key speaks of a
    // missing window list, since this platform has one.
    const Value expected = Map{{"x", -1920},
                               {"y", 0},
                               {"w", 2},
                               {"h", 1},
                               {"scale", 1.5},
                               {"cx", 5},
                               {"cy", -6},
                               {"pixels", channel::Bytes(platform.grabbed)},
                               {"windows", List{0, 0, 2, 1}}};
    EXPECT_EQ(reply, expected);
}

TEST_F(Contract, ASystemWithoutAWindowListSaysSoInItsCaptures) {
    platform.windowsListed = false;
    // Kept in a variable because the map read from it below is only a pointer.
    const Value captured = run("capture").first;
    const Map* reply = captured.asMap();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->at("noWindowList"), Value(true));
    // The nine usual keys and the extra one.
    EXPECT_EQ(reply->size(), 10u);
}

// Null: the encoder grabs the screen itself; a map: where the system's pictures are read; false:
// the system refused or failed, or the rectangles cannot be recorded.
TEST_F(Contract, ACastAnswersWhereTheSystemsPicturesAreRead) {
    // The plain keys are the area to record; those with an m in front are the monitor it lies on.
    const Value area = Map{{"x", 10}, {"y", 20}, {"w", 640},   {"h", 480},
                           {"mx", 0}, {"my", 0}, {"mw", 1920}, {"mh", 1080}};
    const Log asked{"castStart 10,20,640,480 on 0,0,1920,1080"};
    struct CastCase {
        std::optional<CastAnswer> answer;
        Value argument;
        Log asked;
        Value reply;
    };
    // In order: the platform's default gives null, a path gives the map, an empty path gives
    // false. The last case names no monitor, so its rectangle is empty and false comes back
    // without the platform being asked, although an answer stands ready.
    const CastCase cases[] = {
        {std::nullopt, area, asked, Value()},
        {CastAnswer{true, "/run/c/frames", 640, 480}, area, asked,
         Map{{"path", "/run/c/frames"}, {"w", 640}, {"h", 480}}},
        {CastAnswer{true, "", 0, 0}, area, asked, false},
        {CastAnswer{true, "/run/c/frames", 640, 480}, Map{{"w", 640}, {"h", 480}}, {}, false},
    };
    for (const CastCase& c : cases) {
        platform.cast = c.answer;
        const auto [reply, log] = run("castStart", c.argument);
        EXPECT_EQ(log, c.asked);
        EXPECT_EQ(reply, c.reply);
    }
    EXPECT_EQ(run("castStop").second, Log{"castStop"});
}

TEST_F(Contract, CaptureWaitsForAGrabThatComesLater) {
    platform.grabLater = true;
    const auto [reply, asked] = run("capture");
    // A single entry: the wait does not make the host ask for a second grab.
    EXPECT_EQ(asked, std::vector<std::string>{"capture"});
    // The same reply as a grab taken at once.
    platform.grabLater = false;
    EXPECT_EQ(reply, run("capture").first);
}

TEST_F(Contract, HotkeysAnswerOnePerCompleteTripleAndPressesReachTheApp) {
    platform.hotkeyResults = {true, false};
    // Three triples and two numbers left over. The middle triple holds a text, so it is not passed
    // on; the trailing 4 and 5 form no triple and get no answer.
    const Value keys = List{1, 6, 65, 2, "x", 69, 3, 0, 44, 4, 5};
    const auto [reply, asked] = run("hotkeys", Map{{"keys", keys}});
    EXPECT_EQ(asked, Log{"hotkeys 1/6/65 3/0/44"});
    // The platform answered for two bindings only. Its true goes to the first triple and its false
    // to the third; the false between them is the host's own, for the broken triple.
    EXPECT_EQ(reply, (Value(List{true, false, false})));
    // Without keys the reply is empty, although the platform still returns its two results.
    EXPECT_EQ(run("hotkeys").first, Value(List{}));

    int pressed = 0;
    app.setCallHandler([&](channel::MethodCall c, channel::MethodChannel::Respond respond) {
        if (c.method == "hotkey" && c.argument.asInteger()) pressed = int(*c.argument.asInteger());
        respond(Reply::success({}));
    });
    // Calls the handler the host gave through onHotkey, as a platform does on a key press. The id
    // then travels back over the channel as a bare integer.
    platform.hotkeyPressed(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == 3; }, 2000));
}

// Values that no platform can honour never reach it; the call still answers, and never with an
// error.
TEST_F(Contract, HostileArgumentsAreRefused) {
    const Value px16 = channel::Bytes(QByteArray(16, '\x01'));
    // A cover is refused when its far edge passes INT_MAX; INT_MIN plus INT_MAX is -1, so that one
    // goes through. A frame is checked with its thickness: x = INT_MAX - 4 and w = 4 just fit, but
    // the border of 3 does not. A thickness of 2^40 has low 32 bits of 0 and is refused as 0. For
    // pictures, 65536 × 65536 × 4 would wrap to 0 in 32 bits, and -1 × -1 gives a harmless-looking
    // 1, so neither product alone can decide. A refused frame hides the old one.
    const Case cases[] = {
        {"cover", {}, {}, {}},
        {"cover", Map{{"w", -5}, {"h", 10}}, {}, {}},
        {"cover", Map{{"w", 10}, {"h", 0}}, {}, {}},
        {"cover", Map{{"x", INT_MAX}, {"w", 10}, {"h", 10}}, {}, {}},
        {"cover", Map{{"y", INT_MAX - 5}, {"w", 10}, {"h", 10}}, {}, {}},
        {"cover",
         Map{{"x", INT_MIN}, {"w", INT_MAX}, {"h", INT_MAX}},
         {"cover -2147483648,0,2147483647,2147483647 activate"},
         {}},
        {"frame", Map{{"show", true}, {"w", -1}, {"h", 4}}, {"hideFrame"}, {}},
        {"frame", Map{{"show", true}, {"w", 4}, {"h", 4}, {"t", 0}}, {"hideFrame"}, {}},
        {"frame", Map{{"show", true}, {"w", 4}, {"h", 4}, {"t", -3}}, {"hideFrame"}, {}},
        {"frame", Map{{"show", true}, {"x", INT_MIN}, {"w", 4}, {"h", 4}}, {"hideFrame"}, {}},
        {"frame", Map{{"show", true}, {"x", INT_MAX - 4}, {"w", 4}, {"h", 4}}, {"hideFrame"}, {}},
        {"frame",
         Map{{"show", true}, {"w", 4}, {"h", 4}, {"t", int64_t(1) << 40}},
         {"hideFrame"},
         {}},
        {"frame", Map{{"show", true}, {"w", 4}, {"h", 4}, {"t", INT_MAX}}, {"hideFrame"}, {}},
        {"copyImage", Map{{"pixels", px16}, {"w", 65536}, {"h", 65536}}, {}, false},
        {"copyImage", Map{{"pixels", px16}, {"w", -1}, {"h", -1}}, {}, false},
        {"copyImage", Map{{"pixels", px16}, {"w", INT_MIN}, {"h", 1}}, {}, false},
        {"copyImage", Map{{"pixels", px16}, {"w", 0}, {"h", 4}}, {}, false},
        {"copyImage", Map{{"pixels", px16}, {"w", 2}, {"h", 3}}, {}, false},
        {"copyImage", Map{{"pixels", "abcdefghijklmnop"}, {"w", 2}, {"h", 2}}, {}, false},
        {"copyImage", Map{{"w", 2}, {"h", 2}}, {}, false},
        {"saveImage", Map{{"pixels", px16}, {"w", 65536}, {"h", 65536}, {"path", "a"}}, {}, false},
        {"saveImage",
         Map{{"pixels", px16}, {"w", INT_MAX}, {"h", INT_MAX}, {"path", "a"}},
         {},
         false},
        {"saveImage", Map{{"pixels", px16}, {"w", 2}, {"h", 2}}, {}, false},
        {"loopbackStart", {}, {}, false},
        {"hotkeys", Map{{"keys", "1,6,65"}}, {"hotkeys"}, List{}},
    };
    for (const Case& c : cases) {
        const auto [reply, asked] = run(c.method, c.argument);
        // The index tells apart the many cases that share a method name.
        EXPECT_EQ(asked, c.asked) << c.method << " " << &c - cases;
        EXPECT_EQ(reply, c.reply) << c.method << " " << &c - cases;
    }
}

// The window is taken by "hide" and "cover" and given back by "uncover".
TEST_F(Contract, TellsWhenAFlowHasTheWindow) {
    run("hide");
    run("cover", Map{{"w", 5}, {"h", 5}});
    run("frame");
    run("uncover", Map{{"show", false}});
    // The two entries of true come from "hide" and "cover". "frame" reports nothing, and "uncover"
    // gives the window back even when it is not to be shown.
    EXPECT_EQ(flow, (std::vector<bool>{true, true, false}));
}

// The app skips its settle wait on true, so only the platform's word may give it.
TEST_F(Contract, HideAnswersWhetherTheWindowWasAlreadyOffTheScreen) {
    EXPECT_EQ(run("hide").first, Value(false));
    platform.hiddenBefore = true;
    EXPECT_EQ(run("hide").first, Value(true));
}

TEST_F(Contract, UnknownMethodsAreNotImplemented) {
    EXPECT_EQ(call("teleport").kind, Reply::Kind::notImplemented);
    // An empty name gets the same answer as any other name without a method.
    EXPECT_EQ(call("").kind, Reply::Kind::notImplemented);
}

// A platform that goes away during a wait never calls back; the call still ends, as a failure.
TEST_F(Contract, AWaitWhoseCallbackIsDroppedEnds) {
    platform.dropCallbacks = true;
    // False is also the answer for a window that was still on the screen, so the app keeps its
    // settle wait.
    EXPECT_EQ(run("hide").first, Value(false));
    EXPECT_EQ(run("loopbackStart", Map{{"path", "s.wav"}}).first, Value(false));
    // Four bytes for one pixel make a valid picture, so the false comes from the lost callback and
    // not from refused arguments.
    EXPECT_EQ(run("saveImage", Map{{"pixels", channel::Bytes(QByteArray(4, 'x'))},
                                   {"w", 1},
                                   {"h", 1},
                                   {"path", "a.png"}})
                  .first,
              Value(false));
    // Null is the normal reply here too; what counts is that the call ends at all.
    EXPECT_EQ(run("loopbackStop").first, Value());
    // An empty grab, which the app refuses: no pixels for a monitor of no size.
    platform.grabLater = true;
    // The grab has to be a late one, since an immediate grab answers without the callback that
    // gets dropped. The reply keeps its nine keys, with a scale of 1 and everything else zero or
    // empty.
    const Value noGrab = Map{{"x", 0},           {"y", 0},  {"w", 0},  {"h", 0},
                             {"scale", 1.0},     {"cx", 0}, {"cy", 0}, {"pixels", channel::Bytes()},
                             {"windows", List{}}};
    EXPECT_EQ(run("capture").first, noGrab);
}

}  // namespace
}  // namespace velto::host
