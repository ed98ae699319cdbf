/*
 * Checks forceForeground in its two settings: with a window manager that has to carry out the
 * activation, and on a bare private server where the window must be focused and raised directly.
 * The helpers ask the server for the resulting state.
 */
#include "host/x11/window_focus.h"

#include "host/x11/xcb_requests.h"
#include "tests/host/x11/x11_test_support.h"
#include "tests/host/x11/x_test_scene.h"

#include <gtest/gtest.h>

namespace velto::host {
namespace {

// Asks the server itself, independently of what the window manager claims; a failed request counts
// as no focus.
xcb_window_t inputFocus(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

// The window manager publishes this property on the root window, so it is empty where none runs.
xcb_window_t activeWindow(const XcbDisplay& display) {
    const xcb_atom_t active = internAtoms(display.connection(), {"_NET_ACTIVE_WINDOW"}).front();
    const std::vector<uint32_t> values =
        propertyValues(display.connection(), display.root(), active, XCB_ATOM_WINDOW);
    return values.empty() ? xcb_window_t(XCB_WINDOW_NONE) : values[0];
}

TEST(WindowFocusTest, WindowManagerActivatesTheWindow) {
    test::XTestScene scene;
    ASSERT_EQ(scene.problem(), "");
    const xcb_window_t first = scene.addWindow({100, 100, 200, 150}, 0xff0000);
    const xcb_window_t second = scene.addWindow({150, 150, 200, 150}, 0x0000ff);
    ASSERT_NE(first, XCB_WINDOW_NONE);
    ASSERT_NE(second, XCB_WINDOW_NONE);

    // Ends on the first window again, so a window that has already lost the foreground must get it
    // back. The window manager acts in its own time, hence the polling for both signs.
    for (xcb_window_t window : {first, second, first}) {
        forceForeground(window);
        EXPECT_TRUE(test::waitUntil([&] {
            return activeWindow(scene.display()) == window && inputFocus(scene.display()) == window;
        })) << "window "
            << window;
    }
}

TEST(WindowFocusTest, WithoutWindowManagerSetsTheFocusAndRaises) {
    test::PrivateXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "could not start Xvfb";
    // DISPLAY has to point at the private server before the display and the scene below are
    // opened.
    test::ScopedDisplay scoped(server.display());
    XcbDisplay display;
    ASSERT_TRUE(display.ok());
    test::XTestScene scene;
    const xcb_window_t lower = scene.addOverlay({0, 0, 100, 100}, 0xff0000);
    scene.addOverlay({50, 50, 100, 100}, 0x0000ff);

    forceForeground(lower);

    EXPECT_EQ(inputFocus(display), lower);
    // The server lists children from bottom to top, so the last one is the topmost; the overlay
    // added second covered part of this window before.
    EXPECT_EQ(test::rootChildren(display).back(), lower);
}

}  // namespace
}  // namespace velto::host
