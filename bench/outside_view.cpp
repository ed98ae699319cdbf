/*
 * Watches and drives a running app from outside through one xcb connection, which the constructor
 * opens and the destructor closes. Queries such as reading a pixel or finding a window block for
 * the server's answer, and their replies are freed by a smart pointer. Drawing, pointer, key and
 * iconify requests are only queued and then flushed, so these calls return without waiting for
 * their effect. The other methods expect a connection that opened, so ok() is to be checked first.
 */
#include "outside_view.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace velto::bench {
namespace {

constexpr uint32_t keysymControl = 0xffe3;
constexpr uint32_t keysymShift = 0xffe1;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb hands over replies allocated with malloc, hence free as the deleter. A failed request gives
// a null pointer, which callers test.
template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

// xcb_connect returns a connection object even on failure, so the error is queried separately and
// the destructor can always disconnect. The root is that of the first screen listed.
OutsideView::OutsideView() : c_(xcb_connect(nullptr, nullptr)) {
    ok_ = !xcb_connection_has_error(c_);
    if (ok_) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

OutsideView::~OutsideView() {
    xcb_disconnect(c_);
}

int OutsideView::serverPid() const {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(xcb_get_file_descriptor(c_), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

QSize OutsideView::screenSize() const {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    return {s->width_in_pixels, s->height_in_pixels};
}

// Reads a 1 x 1 image of the root, including windows shown above it. Bytes arrive as blue, green,
// red: 0x10, 0x20, 0x30 give 0x302010. Failure gives 0, the same value as black.
uint32_t OutsideView::pixel(QPoint p) {
    auto img = reply(xcb_get_image_reply(c_,
                                         xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                                       int16_t(p.x()), int16_t(p.y()), 1, 1, ~0u),
                                         nullptr));
    if (!img || xcb_get_image_data_length(img.get()) < 3) return 0;
    const uint8_t* b = xcb_get_image_data(img.get());
    return uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

void OutsideView::setRootPicture(const QImage& picture) {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    xcb_create_pixmap(c_, s->root_depth, pixmap, root_, uint16_t(picture.width()),
                      uint16_t(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    xcb_create_gc(c_, gc, pixmap, 0, nullptr);
    constexpr int rowsPerRequest = 64;  // well below the server's request size limit
    // Sends the picture in bands: a height of 1080 makes 16 bands of 64 rows and a last one of 56.
    for (int y = 0; y < picture.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, picture.height() - y);
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(picture.width()),
                      uint16_t(rows), 0, int16_t(y), 0, s->root_depth,
                      uint32_t(picture.bytesPerLine()) * uint32_t(rows), picture.constScanLine(y));
    }
    xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXMAP, &pixmap);
    // Setting the background repaints nothing by itself. Clearing does, and zero width and height
    // reach to the window's edges.
    xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
    xcb_free_gc(c_, gc);
    // The server keeps the pixmap's contents while the root uses them as background, so the id can
    // be freed here.
    xcb_free_pixmap(c_, pixmap);
    xcb_flush(c_);
}

// The default graphics context clips by child windows, so parts of the square under a window are
// not painted.
void OutsideView::mark(QRect square, uint32_t rgb) {
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    xcb_create_gc(c_, gc, root_, XCB_GC_FOREGROUND, &rgb);
    const xcb_rectangle_t r{int16_t(square.x()), int16_t(square.y()), uint16_t(square.width()),
                            uint16_t(square.height())};
    xcb_poly_fill_rectangle(c_, root_, gc, 1, &r);
    xcb_free_gc(c_, gc);
    xcb_flush(c_);
}

void OutsideView::warpPointer(QPoint p) {
    xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, int16_t(p.x()), int16_t(p.y()));
    xcb_flush(c_);
}

// Reads the keyboard mapping anew on each call and takes the first key that yields the keysym, or
// 0 if there is none.
uint8_t OutsideView::keycode(uint32_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const uint8_t code = codes ? codes[0] : 0;
    free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

// Only queues the event; the caller flushes once its whole sequence is queued.
void OutsideView::fakeKey(uint8_t code, bool down) {
    xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_,
                        0, 0, 0);
}

// The modifiers go down before the letter and come up after it, so the app sees both held. Latin
// letters' keysyms equal their character codes.
void OutsideView::pressChord(char letter) {
    const uint8_t ctrl = keycode(keysymControl), shift = keycode(keysymShift);
    const uint8_t key = keycode(uint32_t(letter));
    fakeKey(ctrl, true);
    fakeKey(shift, true);
    fakeKey(key, true);
    fakeKey(key, false);
    fakeKey(shift, false);
    fakeKey(ctrl, false);
    xcb_flush(c_);
}

void OutsideView::pressKey(uint32_t keysym) {
    const uint8_t key = keycode(keysym);
    fakeKey(key, true);
    fakeKey(key, false);
    xcb_flush(c_);
}

bool OutsideView::titled(xcb_window_t w) {
    // Atom ids belong to the server, not the connection, so they are looked up once.
    static const xcb_atom_t name = atom(c_, "_NET_WM_NAME"), utf8 = atom(c_, "UTF8_STRING");
    auto r =
        reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, utf8, 0, 64), nullptr));
    return r && std::string(static_cast<char*>(xcb_get_property_value(r.get())),
                            size_t(xcb_get_property_value_length(r.get()))) == "VELTO CAPTURE";
}

// The client window lies one level below the root, or inside a window-manager frame.
xcb_window_t OutsideView::mainWindow() {
    auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t top = xcb_query_tree_children(tree.get())[i];
        if (titled(top)) return top;
        // A window may vanish between the two queries; its null reply just skips the inner loop.
        auto sub = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, top), nullptr));
        for (int j = 0; sub && j < xcb_query_tree_children_length(sub.get()); ++j)
            if (titled(xcb_query_tree_children(sub.get())[j]))
                return xcb_query_tree_children(sub.get())[j];
    }
    return XCB_WINDOW_NONE;
}

// Viewable means the window and all its ancestors are mapped, so an unmapped frame makes this
// false, while a window merely covered by others still counts.
bool OutsideView::viewable(xcb_window_t w) {
    auto a = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

void OutsideView::minimise(xcb_window_t w) {
    constexpr uint32_t iconic = 3;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom(c_, "WM_CHANGE_STATE");
    e.data.data32[0] = iconic;
    // Sent to the root with the substructure masks, the message reaches the window manager, which
    // does the iconifying.
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
}

}  // namespace velto::bench
