/*
 * Drives an X server over one xcb connection, changing windows, properties, monitors and the
 * pointer and reading back what became of them. Window requests go out unchecked, so a method that
 * needs the window manager's answer polls server state with waitFor(), and a change normally
 * finishes in settle() before the test goes on. Window ids and monitor names are recorded as they
 * are made, and the destructor works through those two lists. Apart from the constructor and
 * destructor, only problem() tests the connection, so it has to come back empty before other
 * methods are used.
 */
#include "tests/host/x11/x_test_scene.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/randr.h>
#include <xcb/shape.h>

namespace velto::host::test {

namespace {

// Flag bits of WM_SIZE_HINTS: position and size were chosen by the user.
constexpr uint32_t kUsPosition = 1;
constexpr uint32_t kUsSize = 2;
constexpr uint32_t kIconicState = 3;

template <class T>
using Reply = XcbReply<T>;

// Accepts a property of any type, so lists of atoms and windows can be read as well as cardinals.
// A missing property has format 0 and yields an empty list, the same as one that exists with no
// values. At most 1024 values are read.
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_ATOM_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: the 16 bytes of a four-value property give 4 elements.
    return {v, v + xcb_get_property_value_length(reply.get()) / 4};
}

// Runs a program with the given arguments (no shell) and answers its exit status.
int run(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which this function owns by value, so they stay
    // valid until the child has been spawned. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // xrandr chats on its standard output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal gives -1 too, so 0 only ever means a normal, successful exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool contains(const std::vector<uint32_t>& values, uint32_t wanted) {
    return std::find(values.begin(), values.end(), wanted) != values.end();
}

}  // namespace

// The condition is asked before the clock is looked at, so it runs at least once even with a limit
// of 0, and once more after the last sleep.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

XTestScene::XTestScene() {
    if (!display_.ok()) return;
    xcb_connection_t* c = display_.connection();
    // The replies are fetched only to complete the version exchange with each extension; the
    // monitor requests used further down need RandR 1.5.
    Reply<xcb_randr_query_version_reply_t>(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    Reply<xcb_shape_query_version_reply_t>(
        xcb_shape_query_version_reply(c, xcb_shape_query_version(c), nullptr));
}

XTestScene::~XTestScene() {
    if (!display_.ok()) return;
    for (xcb_window_t w : windows_) xcb_destroy_window(display_.connection(), w);
    removeMonitors();
    // Besides waiting, this gets the queued destroy requests to the server while the connection is
    // still open.
    settle();
}

std::string XTestScene::problem() const {
    if (!display_.ok()) return "no X display: set DISPLAY to a running X server";
    // A window manager following the EWMH convention sets this property on the root window.
    const auto check =
        cardinals(display_.connection(), display_.root(), atom("_NET_SUPPORTING_WM_CHECK"));
    if (check.empty()) return "no window manager runs on DISPLAY";
    return {};
}

DesktopRect XTestScene::screenRect() const {
    const xcb_screen_t* s = display_.screen();
    return {0, 0, s->width_in_pixels, s->height_in_pixels};
}

xcb_window_t XTestScene::createWindow(const DesktopRect& r, uint32_t rgb, bool overrideRedirect) {
    xcb_connection_t* c = display_.connection();
    const xcb_window_t w = xcb_generate_id(c);
    // The values must follow the order of the mask bits, lowest first: background pixel, then
    // override-redirect. The colour is used directly as a pixel value of the root visual.
    const uint32_t values[] = {rgb, overrideRedirect ? 1u : 0u};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, display_.root(), int16_t(r.x), int16_t(r.y),
                      uint16_t(r.w), uint16_t(r.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      display_.screen()->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    windows_.push_back(w);
    return w;
}

// Must run before the window is mapped, because the window manager reads the hints when it takes
// the window on and could otherwise choose a place itself. The property is 18 words long: the
// flags (1 | 2 = 3 here), then x, y, width and height. The rest stays 0 and has no flag set.
void XTestScene::setNormalHints(xcb_window_t w, const DesktopRect& client) {
    std::vector<uint32_t> hints(18, 0);
    hints[0] = kUsPosition | kUsSize;
    hints[1] = uint32_t(client.x);
    hints[2] = uint32_t(client.y);
    hints[3] = uint32_t(client.w);
    hints[4] = uint32_t(client.h);
    xcb_change_property(display_.connection(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(hints.size()), hints.data());
}

xcb_window_t XTestScene::addWindow(const DesktopRect& client, uint32_t rgb) {
    const xcb_window_t w = createWindow(client, rgb, false);
    setNormalHints(w, client);
    // A window manager still starting up may drop a map request: ask again now and then.
    int polls = 0;
    // With 10 ms between polls, the map request is repeated at polls 0, 100, 200 and so on,
    // roughly once a second. A timeout marks the test as failed but still returns the window id.
    if (!waitFor([&] {
            if (polls++ % 100 == 0) xcb_map_window(display_.connection(), w);
            xcb_flush(display_.connection());
            return framedAndListed(w);
        })) {
        ADD_FAILURE() << "the window manager did not take window " << w
                      << " in time: " << managementState(w);
    }
    settle();
    return w;
}

// Spells out the conditions framedAndListed() tests, for the failure message. A framed window
// shows 4 frame extents, and map state -1 means the window could not be queried.
std::string XTestScene::managementState(xcb_window_t w) const {
    xcb_connection_t* c = display_.connection();
    const auto stacking = cardinals(c, display_.root(), atom("_NET_CLIENT_LIST_STACKING"));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return "listed " + std::to_string(contains(stacking, w)) + ", on top " +
           std::to_string(!stacking.empty() && stacking.back() == w) + ", frame extents " +
           std::to_string(cardinals(c, w, atom("_NET_FRAME_EXTENTS")).size()) + ", map state " +
           std::to_string(attributes ? attributes->map_state : -1);
}

// The stacking list runs from bottom to top, so the last entry is the topmost window: with {a, w}
// w passes, with {w, a} it does not. Viewable also requires every ancestor to be mapped, which
// covers the frame around the client.
bool XTestScene::framedAndListed(xcb_window_t w) const {
    xcb_connection_t* c = display_.connection();
    const auto stacking = cardinals(c, display_.root(), atom("_NET_CLIENT_LIST_STACKING"));
    if (stacking.empty() || stacking.back() != w) return false;
    if (cardinals(c, w, atom("_NET_FRAME_EXTENTS")).size() != 4) return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t XTestScene::addOverlay(const DesktopRect& rect, uint32_t rgb) {
    const xcb_window_t w = createWindow(rect, rgb, true);
    xcb_map_window(display_.connection(), w);
    settle();
    return w;
}

void XTestScene::clearInputShape(xcb_window_t w) {
    xcb_connection_t* c = display_.connection();
    // Setting zero rectangles leaves an empty input region, so the pointer reaches whatever lies
    // beneath while the window stays visible.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0,
                         0, 0, nullptr);
    // Openbox gives the frame of a managed window the client's input shape.
    const xcb_window_t top = topLevelOf(w);
    // An overlay is its own top level, so this holds as soon as the server has handled the
    // request; a managed window has to wait for its frame to follow.
    if (!waitFor([&] {
            Reply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
                c, xcb_shape_get_rectangles(c, top, XCB_SHAPE_SK_INPUT), nullptr));
            return shape && shape->rectangles_len == 0;
        })) {
        ADD_FAILURE() << "the input shape of window " << w << " stayed";
    }
    settle();
}

void XTestScene::iconify(xcb_window_t w) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = atom("WM_CHANGE_STATE");
    event.data.data32[0] = kIconicState;
    // Sent to the root with these two masks, the message reaches the client that manages the
    // root's children, which is the window manager.
    xcb_send_event(display_.connection(), 0, display_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(display_.connection());
    const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    if (!waitFor([&] {
            return contains(cardinals(display_.connection(), w, atom("_NET_WM_STATE")), hidden);
        })) {
        ADD_FAILURE() << "the window manager did not minimise window " << w << " in time";
    }
    settle();
}

void XTestScene::markHidden(xcb_window_t w) {
    const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    // Replace mode drops any other state the window had. Its map state is not touched.
    xcb_change_property(display_.connection(), XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 1, &hidden);
    settle();
}

void XTestScene::setProperty(xcb_window_t w, const char* name, std::vector<uint32_t> values) {
    xcb_change_property(display_.connection(), XCB_PROP_MODE_REPLACE, w, atom(name),
                        XCB_ATOM_CARDINAL, 32, uint32_t(values.size()), values.data());
    settle();
}

// Climbs parent by parent: for a client inside a frame inside the root it returns the frame. A
// window that no longer exists, or the root itself, ends in XCB_WINDOW_NONE.
xcb_window_t XTestScene::topLevelOf(xcb_window_t w) const {
    xcb_connection_t* c = display_.connection();
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == tree->root) return w;
        w = tree->parent;
    }
}

DesktopRect XTestScene::outerFrame(xcb_window_t w) const {
    xcb_connection_t* c = display_.connection();
    w = topLevelOf(w);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!g) return {};
    // The position is relative to the root, since this is a top-level window. X leaves the border
    // out of the size, so a width of 300 with a border of 1 gives 302.
    return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
}

void XTestScene::warpPointer(int32_t x, int32_t y) {
    xcb_warp_pointer(display_.connection(), XCB_WINDOW_NONE, display_.root(), 0, 0, 0, 0,
                     int16_t(x), int16_t(y));
    settle();
}

void XTestScene::addMonitor(const std::string& name, const DesktopRect& rect, bool takeOutput) {
    // Set with the xrandr tool: this libxcb's RRSetMonitor request is malformed. The server
    // refuses a name already in use, so an earlier monitor of that name goes first.
    deleteMonitor(atom(name.c_str()));
    // A monitor of 800 by 600 at 100, 50 becomes "800/1x600/1+100+50"; the number after each slash
    // is the physical size in millimetres.
    const std::string geometry = std::to_string(rect.w) + "/1x" + std::to_string(rect.h) + "/1+" +
                                 std::to_string(rect.x) + "+" + std::to_string(rect.y);
    const std::string output = takeOutput ? firstOutputName() : "none";
    // The tool finds the server through the inherited DISPLAY, so that must still name the server
    // this scene is connected to. On failure the assertion leaves the method here and the name is
    // not recorded.
    ASSERT_EQ(run({"xrandr", "--setmonitor", name, geometry, output}), 0);
    monitors_.push_back(atom(name.c_str()));
    settle();
}

std::string XTestScene::firstOutputName() const {
    xcb_connection_t* c = display_.connection();
    Reply<xcb_randr_get_screen_resources_current_reply_t> res(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, display_.root()), nullptr));
    if (!res || xcb_randr_get_screen_resources_current_outputs_length(res.get()) == 0) return {};
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(res.get())[0];
    Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, output, res->config_timestamp), nullptr));
    if (!info) return {};
    // The name is not null-terminated, so its length has to be passed along.
    return {reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            size_t(xcb_randr_get_output_info_name_length(info.get()))};
}

// The checked request waits for the server's answer, so the name is free before xrandr asks for it
// on another connection.
void XTestScene::deleteMonitor(xcb_atom_t name) {
    xcb_connection_t* c = display_.connection();
    // A name that names no monitor answers an error, which is of no interest here.
    std::free(xcb_request_check(c, xcb_randr_delete_monitor_checked(c, display_.root(), name)));
}

void XTestScene::removeMonitors() {
    for (xcb_atom_t name : monitors_) deleteMonitor(name);
    monitors_.clear();
}

// The rectangle must lie within the root window, or the server refuses and the result is empty.
std::vector<uint8_t> XTestScene::plainGrab(const DesktopRect& r) const {
    xcb_connection_t* c = display_.connection();
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, display_.root(), int16_t(r.x), int16_t(r.y),
                      uint16_t(r.w), uint16_t(r.h), ~0u),
        nullptr));
    if (!image) return {};
    const uint8_t* data = xcb_get_image_data(image.get());
    std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(image.get()));
    // Relies on four bytes per pixel. The fourth carries no colour in a 24-bit image, so fixing it
    // makes grabs comparable: two pixels have bytes 3 and 7 set.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xff;
    return pixels;
}

void XTestScene::settle() const {
    xcb_connection_t* c = display_.connection();
    // The server handles one connection's requests in order, so this reply proves that the earlier
    // ones are done. Waiting for it also flushes the output buffer.
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The window manager reacts to what we did on its own connection, a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Creates the atom if the server does not know the name yet. Each call costs a round trip.
xcb_atom_t XTestScene::atom(const char* name) const {
    xcb_connection_t* c = display_.connection();
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace velto::host::test
