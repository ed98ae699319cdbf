/*
 * Checks which windows WindowLister reports, in what order and with which rectangles. The fixture
 * builds one scene in which each window shows a different reason to be kept, clipped, trimmed or
 * left out. The tests then list it from the window manager's stacking, from a stacking with stale
 * ids mixed in, and from the root's children. Expected values come from the frames the windows
 * really got, since a window manager may place them differently than asked.
 */
#include "host/x11/window_lister.h"

#include <gtest/gtest.h>

#include "tests/host/x11/x_test_scene.h"

namespace velto::host {
namespace {

using test::XSceneTest;

// The lister reports edges rather than sizes: {100, 100, 400, 300} becomes 100, 100, 500, 400.
std::vector<int32_t> entry(const DesktopRect& r) {
    return {r.x, r.y, int32_t(r.right()), int32_t(r.bottom())};
}

std::vector<int32_t> entries(std::initializer_list<DesktopRect> rects) {
    std::vector<int32_t> all;
    for (const DesktopRect& r : rects) {
        const auto e = entry(r);
        all.insert(all.end(), e.begin(), e.end());
    }
    return all;
}

// Moves each edge inwards, so width and height lose twice the margin: {100, 600, 300, 200} by 10
// is {110, 610, 280, 180}.
DesktopRect shrunk(const DesktopRect& r, int32_t by) {
    return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

// Later windows are stacked above earlier ones, so the expected lists run in reverse order of
// creation.
class WindowListerTest : public XSceneTest {
protected:
    void SetUp() override {
        XSceneTest::SetUp();
        if (HasFatalFailure()) return;
        bottom = scene.addWindow({100, 100, 400, 300}, 0xff0000);
        above = scene.addWindow({300, 200, 400, 300}, 0x00ff00);
        offRight = scene.addWindow({1700, 600, 400, 200}, 0x0000ff);
        main = scene.addWindow({800, 100, 200, 200}, 0xffff00);
        minimised = scene.addWindow({800, 500, 200, 200}, 0xff00ff);
        scene.iconify(minimised);
        markedHidden = scene.addWindow({1500, 100, 200, 200}, 0x000080);
        scene.markHidden(markedHidden);
        clickThrough = scene.addWindow({1200, 100, 200, 200}, 0x00ffff);
        scene.clearInputShape(clickThrough);
        shadowed = scene.addWindow({100, 600, 300, 200}, 0x808080);
        // These margins declare a shadow drawn inside the window, which the lister is expected to
        // cut off.
        scene.setProperty(shadowed, "_GTK_FRAME_EXTENTS", {10, 10, 10, 10});
        overlay = scene.addOverlay({1200, 500, 200, 200}, 0xffffff);
        scene.clearInputShape(overlay);
    }

    xcb_window_t bottom, above, offRight, main, minimised, markedHidden, clickThrough, shadowed,
        overlay;
};

TEST_F(WindowListerTest, ListsVisibleClientFramesFrontToBackClippedToTheMonitor) {
    const WindowLister lister(scene.display());
    const DesktopRect screen = scene.screenRect();
    const DesktopRect clipped = scene.outerFrame(offRight).intersected(screen);
    // The window must really reach past the right edge, or the clipping would go untested.
    ASSERT_LT(clipped.w, scene.outerFrame(offRight).w) << "the window manager moved it";

    // The main, minimised, hidden and click-through windows and the overlay are all missing here;
    // shadowed is on top and appears without its 10-pixel margins.
    EXPECT_EQ(lister.list(screen, main),
              entries({shrunk(scene.outerFrame(shadowed), 10), clipped, scene.outerFrame(above),
                       scene.outerFrame(bottom)}));
}

TEST_F(WindowListerTest, SkipsWindowsThatVanished) {
    const WindowLister lister(scene.display());
    std::vector<xcb_window_t> stacking = lister.clientStacking();
    // A freshly generated id for which no window is created, so requests about it fail as they
    // would for a window closed after the stacking was read. It goes both into the middle and at
    // the end, and the remaining entries must come out unchanged.
    const xcb_window_t gone = xcb_generate_id(scene.display().connection());
    stacking.insert(stacking.begin() + 2, gone);
    stacking.push_back(gone);

    EXPECT_EQ(lister.listFrom(stacking, scene.screenRect(), main),
              lister.list(scene.screenRect(), main));
}

TEST_F(WindowListerTest, FallsBackOnTheRootsChildren) {
    // Here the children are the window manager's frames. Openbox copies a client's input
    // shape onto its frame, but not the client's state or shadow margins; without a
    // reparenting window manager, the case this fallback is for, the children are the clients.
    const WindowLister lister(scene.display());
    const DesktopRect screen = scene.screenRect();
    const DesktopRect clipped = scene.outerFrame(offRight).intersected(screen);

    // Because frames lack the client's state and margins, markedHidden is listed here and shadowed
    // keeps its full size. The click-through window is still left out through its copied input
    // shape, and main is recognised although the child is its frame.
    EXPECT_EQ(lister.listFrom(lister.rootChildren(), screen, main),
              entries({scene.outerFrame(shadowed), scene.outerFrame(markedHidden), clipped,
                       scene.outerFrame(above), scene.outerFrame(bottom)}));
}

}  // namespace
}  // namespace velto::host
