/*
 * Runs FrameWindow against a real X display and inspects the outcome through a second connection,
 * as another client would see it. Each test shows a frame, finds its window by class name, then
 * queries geometry, shape, properties or stacking order. Two tests add scene windows, to which
 * clicks must pass through or above which the frame must stay. Requests sent on the probe
 * connection are followed by a round trip where later steps depend on the server having processed
 * them.
 */
#include "host/x11/frame_window.h"

#include "host/x11/xcb_requests.h"
#include "tests/host/x11/x11_test_support.h"
#include "tests/host/x11/x_test_scene.h"

#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velto::host {
namespace {

constexpr char kFrameClass[] = "VELTO_CAPTURE_FRAME";

class FrameWindowTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use probe_
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(probe_.ok()) << "no X display: set DISPLAY"; }

    std::vector<xcb_window_t> frames() const { return test::windowsWithClass(probe_, kFrameClass); }

    // Gives XCB_WINDOW_NONE both for no frame and for several, so one check against it proves that
    // exactly one exists.
    xcb_window_t onlyFrame() const {
        const std::vector<xcb_window_t> found = frames();
        return found.size() == 1 ? found[0] : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The result is null when the server reports an error, for instance because the window is
    // gone. The wrapper owns the reply.
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_window_t window) const {
        xcb_connection_t* c = probe_.connection();
        return XcbReply<xcb_get_geometry_reply_t>(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    }

    std::vector<xcb_rectangle_t> shapeRectangles(xcb_window_t window, xcb_shape_kind_t kind) {
        xcb_connection_t* c = probe_.connection();
        XcbReply<xcb_shape_get_rectangles_reply_t> reply(
            xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr));
        // A failed request and a shape without rectangles both come back as an empty list.
        if (!reply) return {};
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
        // The rectangles lie inside the reply's memory, so they are copied into the vector before
        // the reply is released.
        return {rects, rects + xcb_shape_get_rectangles_rectangles_length(reply.get())};
    }

    xcb_atom_t atom(const char* name) const {
        return internAtoms(probe_.connection(), {name}).front();
    }

    XcbDisplay probe_;
};

// Counts how often each pixel of a w × h window is covered.
std::vector<int> coverage(const std::vector<xcb_rectangle_t>& rects, int w, int h) {
    std::vector<int> cells(size_t(w * h), 0);
    for (const xcb_rectangle_t& r : rects) {
        // Shape rectangles may reach past the window, so they are clipped to it before indexing
        // the row-major cells.
        for (int y = std::max<int>(r.y, 0); y < std::min(r.y + r.height, h); ++y) {
            for (int x = std::max<int>(r.x, 0); x < std::min(r.x + r.width, w); ++x) {
                ++cells[size_t(y * w + x)];
            }
        }
    }
    return cells;
}

TEST_F(FrameWindowTest, ShowsAnUnfocusableRingAroundTheArea) {
    FrameWindow frame;
    frame.show(100, 120, 40, 30, 3);
    const xcb_window_t window = onlyFrame();
    ASSERT_NE(window, XCB_WINDOW_NONE);

    const auto g = geometry(window);
    ASSERT_TRUE(g);
    EXPECT_EQ((std::array{int(g->x), int(g->y), int(g->width), int(g->height)}),
              (std::array{97, 117, 46, 36}));

    const std::vector<int> cells = coverage(shapeRectangles(window, XCB_SHAPE_SK_BOUNDING), 46, 36);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 46; ++x) {
            // With a thickness of 3, the 40 × 30 area starts at (3, 3) in window coordinates and
            // ends before x = 43 and y = 33.
            const bool inArea = x >= 3 && x < 43 && y >= 3 && y < 33;
            ASSERT_EQ(cells[size_t(y * 46 + x)], inArea ? 0 : 1) << "at " << x << "," << y;
        }
    }
    // An empty input shape lets the pointer through everywhere, including on the visible ring.
    EXPECT_TRUE(shapeRectangles(window, XCB_SHAPE_SK_INPUT).empty());

    xcb_connection_t* c = probe_.connection();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    ASSERT_TRUE(attributes);
    // Override-redirect keeps the window manager from placing or decorating the window.
    EXPECT_TRUE(attributes->override_redirect);
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    xcb_icccm_wm_hints_t hints{};
    ASSERT_TRUE(
        xcb_icccm_get_wm_hints_reply(c, xcb_icccm_get_wm_hints(c, window), &hints, nullptr));
    // The input field counts only if its flag is set, so both are checked: the hint must be
    // present and must decline keyboard focus.
    EXPECT_TRUE(hints.flags & XCB_ICCCM_WM_HINT_INPUT);
    EXPECT_EQ(hints.input, 0);
}

// Without a compositor the ring is opaque and only asks for whole-window opacity.
TEST_F(FrameWindowTest, OpaqueWithoutCompositor) {
    FrameWindow frame;
    frame.show(10, 10, 50, 50, 4);
    const xcb_window_t window = onlyFrame();
    ASSERT_NE(window, XCB_WINDOW_NONE);
    EXPECT_EQ(propertyValues(probe_.connection(), window, atom("_NET_WM_WINDOW_OPACITY"),
                             XCB_ATOM_CARDINAL),
              std::vector<uint32_t>{0xEBEBEBEB});
    EXPECT_EQ(geometry(window)->depth, probe_.screen()->root_depth);
}

// A client owning the compositing-manager selection is all a compositor is to the frame.
TEST_F(FrameWindowTest, TranslucentUnderCompositor) {
    xcb_connection_t* c = probe_.connection();
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, probe_.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, owner, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    // The selection must have its owner before show() runs, or the frame could still find no
    // compositor.
    ASSERT_TRUE(roundTrip(c));

    FrameWindow frame;
    frame.show(10, 10, 50, 50, 4);
    // Destroying the owner window also gives up the selection. It happens before the assertions,
    // so a failing one cannot skip it.
    xcb_destroy_window(c, owner);
    roundTrip(c);
    const xcb_window_t window = onlyFrame();
    ASSERT_NE(window, XCB_WINDOW_NONE);
    // A 32-bit visual has room for alpha in each pixel, so the whole-window opacity property must
    // be absent here.
    EXPECT_EQ(geometry(window)->depth, 32);
    EXPECT_TRUE(
        propertyValues(c, window, atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL).empty());
}

TEST_F(FrameWindowTest, ClicksReachTheWindowBelow) {
    test::XTestScene scene;
    ASSERT_EQ(scene.problem(), "");
    const xcb_window_t below = scene.addOverlay({50, 50, 300, 300}, 0x00ff00);
    const uint32_t buttons = XCB_EVENT_MASK_BUTTON_PRESS;
    // Selecting presses on the lower window through the probe connection delivers them to the
    // probe, where they are counted below.
    xcb_change_window_attributes(probe_.connection(), below, XCB_CW_EVENT_MASK, &buttons);
    ASSERT_TRUE(roundTrip(probe_.connection()));

    FrameWindow frame;
    frame.show(100, 100, 100, 80, 10);
    const xcb_window_t window = onlyFrame();
    ASSERT_NE(window, XCB_WINDOW_NONE);
    const std::vector<xcb_window_t> stack = test::rootChildren(probe_);
    // The list runs from bottom to top, so a later position means a higher window.
    ASSERT_GT(std::find(stack.begin(), stack.end(), window),
              std::find(stack.begin(), stack.end(), below))
        << "the frame must lie above the window for the clicks to mean anything";

    // The middle of the area, then the ring itself.
    ASSERT_TRUE(test::xdotool({"mousemove", "150", "140", "click", "1"}));
    // The window spans x 90 to 209 and y 90 to 189. This point hits its top left corner and the
    // next one its bottom right, all of it over the lower window.
    ASSERT_TRUE(test::xdotool({"mousemove", "95", "95", "click", "1"}));
    ASSERT_TRUE(test::xdotool({"mousemove", "205", "185", "click", "1"}));
    // The sum is kept across polls because the three presses may arrive in different ones.
    int presses = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        presses += test::countEvents(probe_, XCB_BUTTON_PRESS);
        return presses == 3;
    }));
}

TEST_F(FrameWindowTest, EmptyOrUnplaceableRingShowsNothingAndRemovesTheOld) {
    FrameWindow frame;
    for (const auto& [x, y, w, h, t] : std::vector<std::array<int32_t, 5>>{
             {100, 100, 50, 50, 0},
             {100, 100, 50, 50, -2},
             {100, 100, -50, 50, 3},
             {INT32_MIN, 100, 50, 50, 3},
         }) {
        // A valid ring comes first in every round, so the empty list afterwards proves that the
        // second show() removed it.
        frame.show(10, 10, 20, 20, 3);
        ASSERT_EQ(frames().size(), 1u);
        frame.show(x, y, w, h, t);
        EXPECT_TRUE(frames().empty()) << x << " " << y << " " << w << " " << h << " " << t;
    }
}

// Like a topmost window, the ring stays above windows raised after it.
TEST_F(FrameWindowTest, StaysAboveWindowsRaisedAfterIt) {
    test::XTestScene scene;
    ASSERT_EQ(scene.problem(), "");
    FrameWindow frame;
    frame.show(100, 100, 300, 200, 4);
    const xcb_window_t ring = onlyFrame();
    ASSERT_NE(ring, xcb_window_t(XCB_WINDOW_NONE));
    scene.addWindow({80, 80, 200, 150}, 0x00ff00);
    scene.addOverlay({300, 250, 150, 100}, 0x0000ff);
    // The frame may have to raise itself again after the new windows appear, so the top position
    // is awaited rather than checked at once.
    EXPECT_TRUE(test::waitUntil([&] { return test::rootChildren(probe_).back() == ring; }))
        << "the ring is below a window raised after it";
}

TEST_F(FrameWindowTest, OneFramePerProcess) {
    FrameWindow first;
    // Hiding before anything was shown must do no harm.
    first.hide();
    first.show(10, 10, 20, 20, 3);
    first.show(200, 300, 40, 50, 5);
    ASSERT_EQ(frames().size(), 1u);
    // 200 - 5 = 195, the position of the second ring: showing again replaces the first ring
    // instead of adding one.
    EXPECT_EQ(geometry(onlyFrame())->x, 195);
    {
        FrameWindow second;
        second.show(400, 400, 10, 10, 2);
        ASSERT_EQ(frames().size(), 1u);
        EXPECT_EQ(geometry(onlyFrame())->x, 398);
        // The first no longer owns a frame: hiding it leaves the second's alone.
        first.hide();
        EXPECT_EQ(frames().size(), 1u);
    }
    // Leaving the scope destroyed the second object and its frame with it. The first object can
    // still show a new one afterwards.
    EXPECT_TRUE(frames().empty());
    first.show(10, 10, 20, 20, 3);
    first.hide();
    EXPECT_TRUE(frames().empty());
}

}  // namespace
}  // namespace velto::host
