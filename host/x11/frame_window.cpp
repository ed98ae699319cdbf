/*
 * Draws a red ring on the X desktop as one override-redirect window cut to four bands. show()
 * first removes the ring already up, then checks the geometry, the display and the Shape extension
 * before it picks a look and creates the window. Once the window is up, a socket notifier follows
 * the root window's events and raises the ring when another window is mapped or reconfigured.
 * shownFrame names the object that has a ring and is not locked, so calls belong on one thread,
 * the one running the event loop.
 */
#include "host/x11/frame_window.h"

#include "host/x11/xcb_requests.h"

#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include <QtGlobal>

#include <string>
#include <vector>

namespace velto::host {

namespace {

// #E53935 at 235/255 opacity.
constexpr uint32_t kRed = 229, kGreen = 57, kBlue = 53, kAlpha = 235;
// WM_CLASS holds an instance name and a class name, each ended by a zero byte. The literal's own
// terminator ends the second, so the length passed on must be sizeof; strlen would stop after the
// first name.
constexpr char kWindowClass[] = "VELTO_CAPTURE_FRAME\0VELTO_CAPTURE_FRAME";
// _NET_WM_WINDOW_OPACITY scales 0..1 to 0..0xFFFFFFFF.
constexpr uint32_t kOpacity = uint32_t(0xFFFFFFFFull * kAlpha / 255);

// Not owned. Set only after create() succeeds and cleared by hide(), which the destructor calls,
// so it does not outlive the object it points at.
FrameWindow* shownFrame = nullptr;

// Adding 127 before the division rounds to the nearest value: green is 57 * 235 / 255 = 52.5,
// stored as 53 rather than 52.
uint32_t premultiplied(uint32_t channel) {
    return (channel * kAlpha + 127) / 255;
}

// Empty when the screen offers no TrueColor visual of depth 32; chooseLook() then takes the opaque
// look.
std::optional<xcb_visualid_t> argbVisual(const xcb_screen_t* screen) {
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem;
         xcb_depth_next(&depth)) {
        if (depth.data->depth != 32) continue;
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
             xcb_visualtype_next(&visual)) {
            if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visual.data->visual_id;
        }
    }
    return std::nullopt;
}

// A screen's number is its position in the setup's list of roots; compositorRuns() needs it for
// the selection name.
int screenIndex(const XcbDisplay& display) {
    int index = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display.connection()));
         it.rem; xcb_screen_next(&it), ++index) {
        if (it.data->root == display.root()) return index;
    }
    return 0;
}

}  // namespace

FrameWindow::FrameWindow() = default;

FrameWindow::~FrameWindow() {
    hide();
}

void FrameWindow::show(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t) {
    // Comes before the checks below, so a request that cannot be drawn still removes the old ring.
    if (shownFrame) shownFrame->hide();
    hide();
    const std::optional<FrameRing> ring = frameRing(x, y, w, h, t);
    // shapeUsable() queries the server, so display_.ok() has to be tested before it.
    if (!ring || !display_.ok() || !shapeUsable()) return;
    if (!create(*ring, chooseLook())) return;
    shownFrame = this;
    followStacking();
}

// A topmost ring: whenever another window is mapped or restacked, the ring goes back on top.
void FrameWindow::followStacking() {
    xcb_connection_t* c = display_.connection();
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // X keeps event masks per client, so this leaves the window manager's own selection on the
    // root alone. The flush sends it now, as the event loop only waits for input.
    xcb_change_window_attributes(c, display_.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    stacking_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    // The notifier is also the context object, so the connection ends when destroy() resets it.
    QObject::connect(stacking_.get(), &QSocketNotifier::activated, stacking_.get(),
                     [this] { restackOnTop(); });
}

void FrameWindow::restackOnTop() {
    xcb_connection_t* c = display_.connection();
    bool othersMoved = false;
    // The queue is emptied before acting, so a burst of events costs one raise. Events of the ring
    // itself are left out, because raising it causes a ConfigureNotify of its own that must not
    // prompt another raise.
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        const uint8_t type = event->response_type & ~0x80;
        if (type == XCB_MAP_NOTIFY) {
            othersMoved |=
                reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window != window_;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            othersMoved |=
                reinterpret_cast<xcb_configure_notify_event_t*>(event.get())->window != window_;
        }
    }
    if (!othersMoved || window_ == XCB_WINDOW_NONE) return;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

void FrameWindow::hide() {
    if (shownFrame == this) shownFrame = nullptr;
    if (window_ == XCB_WINDOW_NONE) return;
    destroy();
}

// The input shape needs Shape 1.1.
bool FrameWindow::shapeUsable() {
    if (shapeUsable_) return *shapeUsable_;
    xcb_connection_t* c = display_.connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shape_id);
    XcbReply<xcb_shape_query_version_reply_t> version;
    if (extension && extension->present) {
        version.reset(xcb_shape_query_version_reply(c, xcb_shape_query_version(c), nullptr));
    }
    // A null version, from a missing extension or a failed query, counts as unusable. 1.0 is
    // refused, 1.1 and 2.0 pass. The answer is kept, so the warning comes at most once per object.
    shapeUsable_ = version && (version->major_version > 1 ||
                               (version->major_version == 1 && version->minor_version >= 1));
    if (!*shapeUsable_) qWarning("FrameWindow: no X Shape 1.1 extension; no frame is drawn");
    return *shapeUsable_;
}

// Per-pixel alpha only shows through a compositor; without one an ARGB window would show its
// premultiplied, darker colour, so it is drawn opaque and only asks for whole-window opacity.
FrameWindow::Look FrameWindow::chooseLook() {
    const std::optional<xcb_visualid_t> visual = argbVisual(display_.screen());
    // The default Look copies depth and visual from the root, so it needs no colormap of its own.
    if (!visual || !compositorRuns()) return Look{.pixel = opaquePixel()};
    Look look{32, *visual, xcb_generate_id(display_.connection()), 0, true};
    xcb_create_colormap(display_.connection(), XCB_COLORMAP_ALLOC_NONE, look.colormap,
                        display_.root(), *visual);
    // Packed as alpha, red, green, blue: 235, 211, 53 and 49 give 0xEBD33531.
    look.pixel = kAlpha << 24 | premultiplied(kRed) << 16 | premultiplied(kGreen) << 8 |
                 premultiplied(kBlue);
    return look;
}

bool FrameWindow::compositorRuns() {
    // A compositing manager owns this selection while it runs; for screen 0 the name is
    // _NET_WM_CM_S0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenIndex(display_));
    const xcb_atom_t selection = internAtoms(display_.connection(), {name.c_str()}).front();
    xcb_connection_t* c = display_.connection();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

uint32_t FrameWindow::opaquePixel() {
    xcb_connection_t* c = display_.connection();
    // X colour channels have 16 bits; multiplying by 257 spreads 0..255 over the full range, as
    // 255 * 257 = 65535.
    XcbReply<xcb_alloc_color_reply_t> color(
        xcb_alloc_color_reply(c,
                              xcb_alloc_color(c, display_.screen()->default_colormap, kRed * 257,
                                              kGreen * 257, kBlue * 257),
                              nullptr));
    return color ? color->pixel : (kRed << 16 | kGreen << 8 | kBlue);
}

bool FrameWindow::create(const FrameRing& ring, const Look& look) {
    xcb_connection_t* c = display_.connection();
    window_ = xcb_generate_id(c);
    // Stored before the window is created, so that destroy() also frees the colormap when creation
    // fails.
    colormap_ = look.colormap;
    uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
    std::vector<uint32_t> values{look.pixel, 1};
    if (look.colormap != XCB_NONE) {
        // A window whose depth differs from its parent's needs its own border pixel and colormap,
        // or the server answers BadMatch. The values must stand in the order of the mask bits,
        // lowest first.
        mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP;
        values = {look.pixel, 0, 1, look.colormap};
    }
    const xcb_void_cookie_t created = xcb_create_window_checked(
        c, look.depth, window_, display_.root(), ring.x, ring.y, ring.width, ring.height, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, look.visual, mask, values.data());
    describe();
    if (!look.perPixelAlpha) {
        const xcb_atom_t opacity = internAtoms(c, {"_NET_WM_WINDOW_OPACITY"}).front();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, opacity, XCB_ATOM_CARDINAL, 32, 1,
                            &kOpacity);
    }
    // Shaped before it is mapped; otherwise the full rectangle would briefly cover the area and
    // take its clicks.
    shape(ring);
    xcb_map_window(c, window_);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Only the creation is a checked request, so its error is collected here and not through the
    // event queue.
    XcbReply<xcb_generic_error_t> error(xcb_request_check(c, created));
    roundTrip(c);
    discardQueuedEvents(c);
    if (!error) return true;
    qWarning("FrameWindow: the frame window could not be created (X error %d)", error->error_code);
    destroy();
    return false;
}

// A class to find it by, and a hint that it never wants the keyboard focus.
void FrameWindow::describe() {
    xcb_connection_t* c = display_.connection();
    xcb_icccm_set_wm_class(c, window_, sizeof kWindowClass, kWindowClass);
    xcb_icccm_wm_hints_t hints{};
    xcb_icccm_wm_hints_set_input(&hints, 0);
    xcb_icccm_set_wm_hints(c, window_, &hints);
}

// Only the ring is drawn, and no part of the window takes pointer input.
void FrameWindow::shape(const FrameRing& ring) {
    xcb_connection_t* c = display_.connection();
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         window_, 0, 0, uint32_t(ring.bands.size()), ring.bands.data());
    // Setting zero rectangles makes the input region empty. Without this call the window would
    // take clicks on the whole ring.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         window_, 0, 0, 0, nullptr);
}

void FrameWindow::destroy() {
    xcb_connection_t* c = display_.connection();
    // The notifier exists only after a successful show(), so a failed create() skips this part.
    if (stacking_) {
        stacking_.reset();
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c, display_.root(), XCB_CW_EVENT_MASK, &none);
    }
    if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c, window_);
    if (colormap_ != XCB_NONE) xcb_free_colormap(c, colormap_);
    window_ = XCB_WINDOW_NONE;
    colormap_ = XCB_NONE;
    roundTrip(c);
    discardQueuedEvents(c);
}

}  // namespace velto::host
