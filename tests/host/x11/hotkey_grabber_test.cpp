#include "host/x11/hotkey_grabber.h"

#include "host/x11/xcb_requests.h"
#include "tests/host/x11/x11_test_support.h"
#include "tests/host/x11/x_test_scene.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <array>

namespace velto::host {
namespace {

using test::xdotool;

constexpr uint16_t kCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
// The startup table: Ctrl+Shift+A, Ctrl+Shift+E, Print Screen.
const std::vector<int32_t> kStartupKeys{1, 6, 65, 2, 6, 69, 3, 0, 44};

// The keyboard tests type keys, toggle NumLock and CapsLock and remap a key: they run on a
// server of their own, so that nothing else on the session's display sees that and no window
// manager's key bindings (openbox binds Print by default) take keys away from them.
xcb_keycode_t keycodeOf(const XcbDisplay& display, xcb_keysym_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(display.connection());
    XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    xcb_key_symbols_free(symbols);
    return codes ? codes.get()[0] : 0;
}

class HotkeyGrabberTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new test::PrivateXServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(server_->display().isEmpty()) << "could not start Xvfb";
        ASSERT_TRUE(probe_.ok());
        QObject::connect(&grabber_, &HotkeyGrabber::hotkey,
                         [this](int32_t id) { pressed_.push_back(id); });
    }

    // Types the chords; true once `expected` ids have arrived, in order. A chord that should
    // not fire is followed by one that does, so its absence shows without a timeout.
    bool pressUntil(const QStringList& chords, const std::vector<int32_t>& expected) {
        for (const QString& chord : chords) {
            if (!xdotool({"key", chord})) return false;
        }
        return test::waitUntil([&] { return pressed_.size() >= expected.size(); }) &&
               pressed_ == expected;
    }

    static inline test::PrivateXServer* server_ = nullptr;
    test::ScopedDisplay scopedDisplay_{server_->display()};
    XcbDisplay probe_;
    HotkeyGrabber grabber_;
    std::vector<int32_t> pressed_;
};

TEST_F(HotkeyGrabberTest, AnswersOnePerCompleteTriple) {
    EXPECT_EQ(grabber_.replace({1, 6, 65, 2, 6, 65, 3, 0, 7, 4, 0x10, 66, 5, 0x4006, 66, 6, 6}),
              (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(grabber_.replace({}), std::vector<bool>{});
    EXPECT_EQ(grabber_.replace({1, 6}), std::vector<bool>{});
}

// NumLock and CapsLock are part of the X modifier state; a grab must fire whatever they are.
class HotkeyLockTest : public HotkeyGrabberTest,
                       public testing::WithParamInterface<std::array<bool, 2>> {
protected:
    void TearDown() override { setLocks(false, false); }

    void setLocks(bool numLock, bool capsLock) {
        const uint16_t state = test::modifierState(probe_);
        if (bool(state & XCB_MOD_MASK_2) != numLock) xdotool({"key", "Num_Lock"});
        if (bool(state & XCB_MOD_MASK_LOCK) != capsLock) xdotool({"key", "Caps_Lock"});
    }
};

TEST_P(HotkeyLockTest, StartupHotkeysFireWithTheirIds) {
    const auto [numLock, capsLock] = GetParam();
    setLocks(numLock, capsLock);
    const uint16_t state = test::modifierState(probe_);
    ASSERT_EQ(bool(state & XCB_MOD_MASK_2), numLock);
    ASSERT_EQ(bool(state & XCB_MOD_MASK_LOCK), capsLock);

    ASSERT_EQ(grabber_.replace(kStartupKeys), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(pressUntil({"ctrl+shift+a", "ctrl+shift+e", "Print"}, {1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Locks, HotkeyLockTest,
                         testing::Values(std::array{false, false}, std::array{true, false},
                                         std::array{false, true}, std::array{true, true}));

TEST_F(HotkeyGrabberTest, ModifiersMustMatchExactly) {
    ASSERT_EQ(grabber_.replace(kStartupKeys), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(pressUntil({"ctrl+Print", "ctrl+a", "ctrl+alt+shift+a", "Print"}, {3}));
}

TEST_F(HotkeyGrabberTest, HeldKeyDoesNotRepeat) {
    ASSERT_EQ(grabber_.replace(kStartupKeys), (std::vector<bool>{true, true, true}));
    ASSERT_TRUE(xdotool({"keydown", "ctrl+shift+a"}));
    // Longer than the server's auto-repeat delay (660 ms by default), so repeats do come.
    test::spinEventLoop(1200);
    ASSERT_TRUE(xdotool({"keyup", "ctrl+shift+a"}));
    EXPECT_TRUE(pressUntil({"Print"}, {1, 3}));
}

TEST_F(HotkeyGrabberTest, KeyHeldByAnotherClientIsRefusedWithoutPartialGrabs) {
    xcb_connection_t* c = probe_.connection();
    const xcb_keycode_t a = keycodeOf(probe_, XK_a);
    // Only the CapsLock variant is taken, so the variants before it were granted first.
    xcb_grab_key(c, 0, probe_.root(), kCtrlShift | XCB_MOD_MASK_LOCK, a, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    ASSERT_TRUE(roundTrip(c));

    EXPECT_EQ(grabber_.replace(kStartupKeys), (std::vector<bool>{false, true, true}));

    XcbDisplay third;
    for (int locks : {0, int(XCB_MOD_MASK_2), XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK}) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(
            third.connection(),
            xcb_grab_key_checked(third.connection(), 0, third.root(), uint16_t(kCtrlShift | locks),
                                 a, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        EXPECT_FALSE(error) << "Ctrl+Shift+A with locks " << locks << " is still grabbed";
    }
}

TEST_F(HotkeyGrabberTest, ReplaceDropsIdsOneToEightOnly) {
    ASSERT_EQ(grabber_.replace({1, 6, 65, 9, 6, 69}), (std::vector<bool>{true, true}));
    ASSERT_EQ(grabber_.replace({2, 0, 44}), std::vector<bool>{true});
    EXPECT_TRUE(pressUntil({"ctrl+shift+a", "ctrl+shift+e", "Print"}, {9, 2}));

    // The dropped chord is free again, here and for the server.
    pressed_.clear();
    ASSERT_EQ(grabber_.replace({1, 6, 65}), std::vector<bool>{true});
    EXPECT_TRUE(pressUntil({"Print", "ctrl+shift+a", "ctrl+shift+e"}, {1, 9}));
}

// Restores F10 on its keycode whatever the test did to the keyboard mapping.
class KeymapGuard {
public:
    KeymapGuard(const XcbDisplay& display, xcb_keycode_t home, xcb_keycode_t spare)
        : display_(display), home_(home), spare_(spare) {}
    ~KeymapGuard() {
        put(spare_, XCB_NO_SYMBOL);
        put(home_, XK_F10);
    }
    void put(xcb_keycode_t keycode, xcb_keysym_t keysym) const {
        xcb_change_keyboard_mapping(display_.connection(), 1, keycode, 1, &keysym);
        roundTrip(display_.connection());
    }

private:
    const XcbDisplay& display_;
    xcb_keycode_t home_;
    xcb_keycode_t spare_;
};

xcb_keycode_t spareKeycode(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr));
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    for (int i = count - 1; i >= 0; --i) {
        const xcb_keysym_t* row = syms + i * per;
        if (std::all_of(row, row + per, [](xcb_keysym_t s) { return s == XCB_NO_SYMBOL; })) {
            return xcb_keycode_t(setup->min_keycode + i);
        }
    }
    return 0;
}

TEST_F(HotkeyGrabberTest, FollowsAKeyToItsNewKeycode) {
    const xcb_keycode_t home = keycodeOf(probe_, XK_F10);
    const xcb_keycode_t spare = spareKeycode(probe_);
    ASSERT_NE(home, 0);
    ASSERT_NE(spare, 0);
    ASSERT_EQ(grabber_.replace({1, 6, 0x79, 3, 0, 44}), (std::vector<bool>{true, true}));

    KeymapGuard guard(probe_, home, spare);
    guard.put(home, XCB_NO_SYMBOL);
    guard.put(spare, XK_F10);
    // Every client gets the mapping notices at once; once this one has them, the grabber's
    // socket holds them too and one pass of the event loop handles them.
    ASSERT_TRUE(test::waitUntil([&] { return test::countEvents(probe_, XCB_MAPPING_NOTIFY) > 0; }));
    test::spinEventLoop(100);

    EXPECT_TRUE(pressUntil({"ctrl+shift+F10", "Print"}, {1, 3}));
}

// Under the session's window manager, which may hold some keys itself (openbox's default
// bindings take Print): a key held elsewhere is refused and the others still work.
TEST(HotkeyUnderWindowManagerTest, KeysHeldElsewhereAreRefusedAndTheOthersWork) {
    test::XTestScene scene;
    ASSERT_EQ(scene.problem(), "");
    XcbDisplay other;
    // Held by this client, if the window manager does not hold it already.
    const xcb_keycode_t print = keycodeOf(other, XK_Print);
    xcb_grab_key(other.connection(), 0, other.root(), 0, print, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    ASSERT_TRUE(roundTrip(other.connection()));

    HotkeyGrabber grabber;
    std::vector<int32_t> pressed;
    QObject::connect(&grabber, &HotkeyGrabber::hotkey, [&](int32_t id) { pressed.push_back(id); });
    EXPECT_EQ(grabber.replace(kStartupKeys), (std::vector<bool>{true, true, false}));
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+e"}));
    EXPECT_TRUE(test::waitUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<int32_t>{2});
}

}  // namespace
}  // namespace velto::host
