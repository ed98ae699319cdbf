#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "host/desktop_rect.h"
#include "host/x11/xcb_display.h"

namespace velto::host::test {

// Builds scenes on the X server of $DISPLAY from a connection of its own: solid windows
// managed by the window manager, override-redirect overlays, pointer moves, RandR monitors.
// Everything it made is destroyed or removed again when it goes.
class XTestScene {
public:
    XTestScene();
    ~XTestScene();

    // Empty when the display and its window manager are usable, else what is missing.
    std::string problem() const;
    const XcbDisplay& display() const { return display_; }
    DesktopRect screenRect() const;

    // A managed window whose client area is `client` (desktop pixels), filled with `rgb`;
    // returns once the window manager has framed it and lists it, on top of the others.
    xcb_window_t addWindow(const DesktopRect& client, uint32_t rgb);
    // An override-redirect window the window manager never sees.
    xcb_window_t addOverlay(const DesktopRect& rect, uint32_t rgb);
    void clearInputShape(xcb_window_t window);
    // Minimises through the window manager; returns once it marks the window hidden.
    void iconify(xcb_window_t window);
    // Puts _NET_WM_STATE_HIDDEN on a window the window manager keeps mapped, as compositing
    // window managers do with minimised windows.
    void markHidden(xcb_window_t window);
    void setProperty(xcb_window_t window, const char* name, std::vector<uint32_t> cardinals);
    // The outer rectangle of the root's child holding `window`: its frame, measured without
    // the frame-extents property.
    DesktopRect outerFrame(xcb_window_t window) const;

    void warpPointer(int32_t x, int32_t y);
    // A RandR monitor; with `takeOutput` it claims the screen's output, which removes the
    // automatic monitor covering the whole screen.
    void addMonitor(const std::string& name, const DesktopRect& rect, bool takeOutput);
    // Pixels of the root window by plain GetImage, BGRA with alpha forced to 255.
    std::vector<uint8_t> plainGrab(const DesktopRect& rect) const;
    // Makes sure the server and the window manager have handled everything sent so far.
    void settle() const;

private:
    xcb_window_t createWindow(const DesktopRect& rect, uint32_t rgb, bool overrideRedirect);
    void setNormalHints(xcb_window_t window, const DesktopRect& client);
    bool framedAndListed(xcb_window_t window) const;
    std::string managementState(xcb_window_t window) const;
    // The root's child holding `window`, or the window itself if it is one.
    xcb_window_t topLevelOf(xcb_window_t window) const;
    xcb_atom_t atom(const char* name) const;
    void removeMonitors();
    void deleteMonitor(xcb_atom_t name);
    std::string firstOutputName() const;

    XcbDisplay display_;
    std::vector<xcb_window_t> windows_;
    std::vector<xcb_atom_t> monitors_;
};

// Polls `done` every 10 ms for up to `seconds`; true once it answers true. The limit only
// matters when something is broken, so it is generous for loaded machines.
bool waitFor(const std::function<bool()>& done, double seconds = 20.0);

// A test on the X server of $DISPLAY, which must run a window manager; fails without one.
class XSceneTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(scene.problem(), ""); }

    XTestScene scene;
};

}  // namespace velto::host::test
