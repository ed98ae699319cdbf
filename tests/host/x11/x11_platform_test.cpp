// The Linux services through the real channel, as the app calls them, under a real X server.
#include "host/x11/x11_platform.h"
#include "host_window.h"
#include "native.h"
#include "native_bridge.h"
#include "platform_methods.h"
#include "services/shot.h"

#include "support/wait_for.h"

#include <QFile>

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <climits>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

// Joins the app's channel to the host's bridge through a pair of messengers, so each Native call
// travels the whole way to the platform. Members are destroyed in reverse order: the platform goes
// first, then the bridge and window it was set up with, and the messengers that both ends refer to
// go last.
class Services : public ::testing::Test {
protected:
    Services() {
        Native::attach(&app);
        addPlatformMethods(bridge, *platform);
    }
    // Runs before the members are destroyed, so Native lets go of the channel while it still
    // exists.
    ~Services() override { Native::attach(nullptr); }

    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair =
        channel::Messenger::createPair();
    channel::MethodChannel app{*pair.first, Native::channelName};
    HostWindow window;
    NativeBridge bridge{*pair.second};
    std::unique_ptr<Platform> platform = createX11Platform(window);
};

TEST_F(Services, CaptureGivesTheMonitorUnderThePointer) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server";
    const Shot shot = test::waitFor(Native::capture());
    EXPECT_GT(shot.w(), 0);
    EXPECT_GT(shot.h(), 0);
    // Four bytes per pixel and no padding between rows.
    EXPECT_EQ(shot.pixels().size(), shot.w() * shot.h() * 4);
    const Monitor m = test::waitFor(Native::cursorMonitor());
    EXPECT_EQ(m.w(), shot.w());
    // This platform has no output index to offer and answers -1.
    EXPECT_EQ(test::waitFor(Native::outputIndex(0, 0)), -1);
}

TEST_F(Services, PicturesNeedEnoughPixels) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    // A 2x2 picture takes 16 bytes; this one has 15. Both calls must refuse it, and saving must
    // not leave a file behind.
    const channel::Bytes short_(QByteArray(2 * 2 * 4 - 1, '\x10'));
    EXPECT_FALSE(test::waitFor(Native::saveImage(short_, 2, 2, path)));
    EXPECT_FALSE(test::waitFor(Native::copyImage(short_, 2, 2)));
    EXPECT_FALSE(QFile::exists(path));

    const channel::Bytes pixels(QByteArray(2 * 2 * 4, '\x10'));
    EXPECT_TRUE(test::waitFor(Native::saveImage(pixels, 2, 2, path)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks at the file itself, since a true answer alone would not prove that a PNG was written.
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG"));
    EXPECT_TRUE(test::waitFor(Native::copyImage(pixels, 2, 2)));
}

// Seven numbers hold two complete triples and a leftover, so two answers come back and the last 7
// is ignored. Each call replaces the keys of the one before: if the grabs survived, asking for the
// first triple again could not succeed.
TEST_F(Services, HotkeysAnswerOneBoolPerCompleteTriple) {
    const auto first = test::waitFor(Native::hotkeys({1, 6, 65, 2, 6, 69, 7}));
    EXPECT_EQ(first, (std::vector<bool>{true, true}));
    EXPECT_TRUE(test::waitFor(Native::hotkeys({})).empty());
    EXPECT_EQ(test::waitFor(Native::hotkeys({1, 6, 65})), std::vector<bool>{true})
        << "the first call's grabs were dropped";
}

TEST_F(Services, FoldersAndWindowCallsAnswer) {
    const auto folders = test::waitFor(Native::folders());
    EXPECT_TRUE(folders.count("pictures") && folders.count("videos"));
    // Excluding the window from captures is answered with false here, a normal reply rather than
    // an error.
    EXPECT_EQ(test::waitFor(Native::call("exclude", channel::Map{{"on", true}})),
              channel::Value(false));
    // Nothing is checked about the frame itself; the two calls just have to answer.
    test::waitFor(Native::frame(10, 10, 100, 100, 3));
    test::waitFor(Native::hideFrame());
}

// Values at the edges of what the channel lets through reach the real platform: every call
// answers, and nothing breaks (the sanitizer build checks the arithmetic on the way).
TEST_F(Services, HostileArgumentsAnswerAndBreakNothing) {
    using channel::Map;
    // Sixteen bytes are far too few for 65536x65536, but that product is 2^32 and would wrap to 0
    // in 32 bits, making them look sufficient. For the 1x4 picture they are exactly enough, so
    // that call gets as far as the path that cannot be written.
    const channel::Bytes px16(QByteArray(16, '\x01'));
    // X11 carries positions as signed and sizes as unsigned 16-bit numbers. 40000 and 32760 + 100
    // pass the limit of 32767, and 70000 passes 65535, so such values have to be limited before
    // they are sent. The calls run in this order on one platform, so pausing and stopping follow a
    // recording whose path does not exist.
    const std::vector<std::pair<const char*, channel::Value>> calls{
        {"cover", Map{{"x", INT_MIN}, {"y", INT_MIN}, {"w", INT_MAX}, {"h", INT_MAX}}},
        {"cover", Map{{"x", 40000}, {"y", 0}, {"w", 100}, {"h", 100}, {"activate", false}}},
        {"cover", Map{{"x", -5}, {"y", -5}, {"w", 1}, {"h", 1}}},
        {"uncover", Map{{"show", false}}},
        {"frame", Map{{"show", true}, {"x", 32760}, {"y", 0}, {"w", 100}, {"h", 100}}},
        {"frame", Map{{"show", true}, {"x", -2000000000}, {"w", 2000000000}, {"h", 5}}},
        {"frame", Map{{"show", true}, {"w", 70000}, {"h", 70000}, {"t", 1}}},
        {"copyImage", Map{{"pixels", px16}, {"w", 65536}, {"h", 65536}}},
        {"saveImage", Map{{"pixels", px16}, {"w", 1}, {"h", 4}, {"path", "/nonexistent/a.png"}}},
        {"outputIndex", Map{{"x", INT_MIN}, {"y", INT_MAX}}},
        {"hotkeys", Map{{"keys", channel::List{9, INT_MAX, INT_MIN, 1, -1, 0}}}},
        {"loopbackStart", Map{{"path", "/nonexistent/sys.wav"}}},
        {"loopbackPause", Map{{"paused", true}}},
        {"loopbackStop", {}},
        {"uncover", {}},
        {"frame", {}},
    };
    for (const auto& [method, argument] : calls) {
        const channel::Reply reply = test::waitFor(app.invoke(method, argument));
        // Just the kind of reply is checked: a call may well answer that it did not work, but it
        // must not end in an error or stay unanswered.
        EXPECT_EQ(reply.kind, channel::Reply::Kind::success) << method;
    }
}

// Closing the window ends the platform while calls wait on it: the waits must touch nothing
// that is gone (the sanitizer build catches it), and the calls still answer.
TEST_F(Services, ClosingWhileHidePollsTouchesNothingGone) {
    window.resize(300, 200);
    window.show();
    // The window has to be on the screen first, so that hiding it leaves something to wait for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoro::Task<channel::Reply> hiding = app.invoke("hide");
    // Lets the call reach the platform before the platform is destroyed; otherwise no wait would
    // be under way.
    QCoreApplication::processEvents();
    platform.reset();
    // Gives timers or callbacks left over from the wait time to fire after the platform has gone.
    QTest::qWait(600);
    EXPECT_EQ(test::waitFor(std::move(hiding)).kind, channel::Reply::Kind::success);
}

// The picture takes 24,000,000 bytes, large enough that encoding should still be running when the
// platform goes.
TEST_F(Services, ClosingWhileAJpegIsWrittenTouchesNothingGone) {
    QTemporaryDir dir;
    const channel::Bytes big(QByteArray(3000 * 2000 * 4, '\x40'));
    QCoro::Task<bool> saving =
        Native::saveImage(big, 3000, 2000, dir.filePath("a.jpg"), false, true);
    // A short run of the event loop lets the save start before the platform is destroyed.
    QTest::qWait(5);
    platform.reset();
    // Waits for the pool's work to end, so any use of the destroyed platform happens within this
    // test. Afterwards the call must still answer, but whether it succeeded is left open.
    QThreadPool::globalInstance()->waitForDone();
    test::waitFor(std::move(saving));
}

}  // namespace
}  // namespace velto::host
