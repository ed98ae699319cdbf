/*
 * Turns a stacking order of X windows into rectangles clipped to one monitor, front to back. The
 * order comes from the window manager's list or, when that is empty, from the root's children.
 * listFrom reverses it, sends the requests of probe for all windows and then lets collect read the
 * replies in the same sequence. A window that disappears midway just lacks replies and is skipped.
 * Apart from the display reference, the class keeps only whether the server knows input shapes,
 * settled in the constructor.
 */
#include "host/x11/window_lister.h"

#include <algorithm>
#include <optional>

#include <xcb/shape.h>

#include "host/x11/xcb_display.h"

namespace velto::host {

namespace {

constexpr int32_t kMinVisible = 24;
// Deeper than any real window-manager nesting; stops a walk up a tree that changes under us.
constexpr int kMaxDepth = 64;
// Bigger decoration margins than this are garbage, not decorations.
constexpr int64_t kMaxExtent = 4096;

// Left, right, top, bottom, in the order of _NET_FRAME_EXTENTS.
struct Extents {
    int64_t left = 0;
    int64_t right = 0;
    int64_t top = 0;
    int64_t bottom = 0;
};

// Shape 1.1 added the input kind.
bool serverHasInputShapes(xcb_connection_t* c) {
    // This data belongs to the connection's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
    if (!ext || !ext->present) return false;
    XcbReply<xcb_shape_query_version_reply_t> version(
        xcb_shape_query_version_reply(c, xcb_shape_query_version(c), nullptr));
    // 1.0 fails; 1.1 and 2.0 pass.
    return version && (version->major_version > 1 || version->minor_version >= 1);
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name,
                                          xcb_atom_t type, uint32_t longs) {
    // The length counts 32-bit units, so 4 fetches at most 16 bytes and anything beyond is left
    // unread.
    return xcb_get_property(c, 0, w, name, type, 0, longs);
}

XcbReply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* c,
                                                 xcb_get_property_cookie_t cookie) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // An absent property is answered with format 0, and 8- or 16-bit data cannot be read as the
    // 32-bit values callers expect; both end up null. A property of another type keeps its format
    // but arrives without data, so callers must still check the length.
    if (reply && reply->format != 32) reply.reset();
    return reply;
}

Extents extentsReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    const auto reply = propertyReply(c, cookie);
    // All four margins or none: a shorter property counts as no margins, which also keeps v[3]
    // within the reply.
    if (!reply || xcb_get_property_value_length(reply.get()) < int(4 * sizeof(uint32_t))) {
        return {};
    }
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const auto clamp = [](uint32_t e) { return std::min<int64_t>(e, kMaxExtent); };
    return {clamp(v[0]), clamp(v[1]), clamp(v[2]), clamp(v[3])};
}

bool hasAtom(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t wanted) {
    const auto reply = propertyReply(c, cookie);
    if (!reply) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

DesktopRect fromEdges(int64_t l, int64_t t, int64_t r, int64_t b) {
    // Halving the range keeps the subtractions below within int32_t: the widest result is
    // 1073741823 + 1073741824 = 2147483647, exactly INT32_MAX.
    const auto clamp = [](int64_t v) {
        return std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2);
    };
    // Happens when shadow margins eat up the whole window, for example 60 on each side of one 100
    // wide.
    if (r <= l || b <= t) return {};
    return {int32_t(clamp(l)), int32_t(clamp(t)), int32_t(clamp(r) - clamp(l)),
            int32_t(clamp(b) - clamp(t))};
}

}  // namespace

// The requests for one window, all sent before any reply is read.
struct WindowLister::Probe {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t frame;
    xcb_get_property_cookie_t gtkFrame;
    // Stays empty when the server has no input shapes; collect then takes no window for
    // click-through.
    std::optional<xcb_shape_get_rectangles_cookie_t> input;
};

// What the replies tell; `visible` is false for a window gone or not shown.
struct WindowLister::Facts {
    bool visible = false;
    DesktopRect bounds;
};

WindowLister::WindowLister(const XcbDisplay& display) : display_(display) {
    if (display_.ok()) inputShapes_ = serverHasInputShapes(display_.connection());
}

std::vector<int32_t> WindowLister::list(const DesktopRect& monitor, xcb_window_t mainWindow) const {
    std::vector<xcb_window_t> stacking = clientStacking();
    if (stacking.empty()) stacking = rootChildren();
    return listFrom(stacking, monitor, mainWindow);
}

std::vector<xcb_window_t> WindowLister::clientStacking() const {
    xcb_connection_t* c = display_.connection();
    const xcb_atom_t name = display_.atoms().netClientListStacking;
    if (!display_.ok() || name == XCB_ATOM_NONE) return {};
    // The limit is in 32-bit units, and a quarter of UINT32_MAX keeps the byte count within 32
    // bits while leaving the list practically uncut.
    const auto reply = propertyReply(
        c, requestProperty(c, display_.root(), name, XCB_ATOM_WINDOW, UINT32_MAX / 4));
    if (!reply) return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    return {windows, windows + count};
}

std::vector<xcb_window_t> WindowLister::rootChildren() const {
    xcb_connection_t* c = display_.connection();
    if (!display_.ok()) return {};
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, display_.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::vector<int32_t> WindowLister::listFrom(std::span<const xcb_window_t> bottomToTop,
                                            const DesktopRect& monitor,
                                            xcb_window_t mainWindow) const {
    // Needed when the stacking holds the root's children, since a reparenting window manager puts
    // its frame there instead of the client. For a zero id this is XCB_WINDOW_NONE.
    const xcb_window_t mainFrame = topLevelOf(mainWindow);
    const std::vector<xcb_window_t> frontToBack(bottomToTop.rbegin(), bottomToTop.rend());
    // Every request goes out before the first reply is read: one round trip for all windows.
    std::vector<Probe> probes;
    probes.reserve(frontToBack.size());
    for (xcb_window_t window : frontToBack) probes.push_back(probe(window));
    std::vector<int32_t> entries;
    for (size_t i = 0; i < probes.size(); ++i) {
        // Collected before the main window is skipped, because its requests are already out and
        // their replies would otherwise stay queued on the connection.
        const Facts facts = collect(probes[i]);
        const xcb_window_t window = frontToBack[i];
        if (window == mainWindow || window == mainFrame || !facts.visible) continue;
        const DesktopRect part = facts.bounds.intersected(monitor);
        // Measured on the visible part: with a monitor starting at x 1920, a window from 1900 to
        // 1940 shows 20 pixels and is dropped, while one from 1900 to 2000 is listed with left 0
        // and right 80.
        if (part.w < kMinVisible || part.h < kMinVisible) continue;
        entries.insert(entries.end(),
                       {part.x - monitor.x, part.y - monitor.y, int32_t(part.right() - monitor.x),
                        int32_t(part.bottom() - monitor.y)});
    }
    return entries;
}

WindowLister::Probe WindowLister::probe(xcb_window_t w) const {
    xcb_connection_t* c = display_.connection();
    const XcbAtoms& atoms = display_.atoms();
    // The initialisers follow the order of Probe's fields. Translating the point 0, 0 gives the
    // window's position on the root even when it sits inside a frame, where its geometry is
    // relative to the parent.
    Probe p{xcb_get_window_attributes(c, w),
            xcb_get_geometry(c, w),
            xcb_translate_coordinates(c, w, display_.root(), 0, 0),
            requestProperty(c, w, atoms.netWmState, XCB_ATOM_ATOM, 64),
            requestProperty(c, w, atoms.netFrameExtents, XCB_ATOM_CARDINAL, 4),
            requestProperty(c, w, atoms.gtkFrameExtents, XCB_ATOM_CARDINAL, 4),
            std::nullopt};
    if (inputShapes_) p.input = xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT);
    return p;
}

WindowLister::Facts WindowLister::collect(const Probe& p) const {
    xcb_connection_t* c = display_.connection();
    // Every reply is fetched before the first decision, so an early return leaves none unread.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, p.attributes, nullptr));
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, p.origin, nullptr));
    const bool hidden = hasAtom(c, p.state, display_.atoms().netWmStateHidden);
    const Extents frame = extentsReply(c, p.frame);
    const Extents shadow = extentsReply(c, p.gtkFrame);
    XcbReply<xcb_shape_get_rectangles_reply_t> input(
        p.input ? xcb_shape_get_rectangles_reply(c, *p.input, nullptr) : nullptr);

    // Viewable means that the ancestors are mapped too, so a client inside an unmapped frame fails
    // here. Input-only windows have nothing to show.
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                       attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    // A window that never set an input shape reports its default rectangle, so zero rectangles
    // means one was set to empty. A missing reply does not count as click-through.
    const bool clickThrough = input && input->rectangles_len == 0;
    if (!shown || hidden || clickThrough || !geometry || !origin) return {};

    // The translated origin lies inside the border, so the border is added on all sides: origin
    // 100, width 800 and border 2 span 98 to 902.
    const int64_t border = geometry->border_width;
    const int64_t left = int64_t{origin->dst_x} - border;
    const int64_t top = int64_t{origin->dst_y} - border;
    const int64_t right = int64_t{origin->dst_x} + geometry->width + border;
    const int64_t bottom = int64_t{origin->dst_y} + geometry->height + border;
    // Decorations push the edges outwards and shadows pull them in: a span of 100 to 900 becomes
    // 95 to 905 with frame margins of 5, or 126 to 874 with shadow margins of 26.
    return {true,
            fromEdges(left - frame.left + shadow.left, top - frame.top + shadow.top,
                      right + frame.right - shadow.right, bottom + frame.bottom - shadow.bottom)};
}

// Climbs parent by parent, one round trip per level, to the ancestor directly below the root,
// which is the window itself if nothing reparented it. The root, a vanished window or too deep a
// tree gives XCB_WINDOW_NONE.
xcb_window_t WindowLister::topLevelOf(xcb_window_t window) const {
    xcb_connection_t* c = display_.connection();
    if (!display_.ok()) return XCB_WINDOW_NONE;
    for (int depth = 0; window != XCB_WINDOW_NONE && depth < kMaxDepth; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
        if (tree->parent == tree->root) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

}  // namespace velto::host
