/*
 * Helpers shared by the X11 tests: waiting while Qt's event loop keeps running, asking the server
 * about windows, pointer and queued events, and running a private X server. A test that wants its
 * own server starts PrivateXServer, checks that its display name is not empty, and then holds a
 * ScopedDisplay while it opens connections. The queries answer with an empty or zero value when a
 * request fails.
 */
#include "tests/host/x11/x11_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <xcb/xcb_icccm.h>

#include <cstring>
#include <string_view>

namespace velto::host::test {

// Tests the condition before any waiting, so one that already holds returns at once. Events are
// processed between checks because the condition may depend on Qt work in this thread.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // One last look, so that a change during the final sleep still counts.
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// A condition that never holds makes waitUntil run for its full time.
void spinEventLoop(int ms) {
    waitUntil([] { return false; }, ms);
}

// Blocks until xdotool exits; a program that cannot be started or crashes gives a negative code
// and so counts as failure too.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

// Children come in stacking order, bottom first. They are copied out because the reply that holds
// them is freed on return.
std::vector<xcb_window_t> rootChildren(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, display.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Reads WM_CLASS by hand: libxcb-icccm's parser runs strlen past the end of a value that other
// clients stored without its final NUL.
std::vector<xcb_window_t> windowsWithClass(const XcbDisplay& display, const char* instance) {
    std::vector<xcb_window_t> found;
    xcb_connection_t* c = display.connection();
    for (xcb_window_t window : rootChildren(display)) {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr));
        // The window may have closed since the children were listed.
        if (!reply) continue;
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const std::string_view text(value, xcb_get_property_value_length(reply.get()));
        // WM_CLASS holds the instance and the class, each ended by a NUL: "app\0App\0" matches
        // "app". Without any NUL, find returns npos and the whole value is compared.
        if (text.substr(0, text.find('\0')) == instance) found.push_back(window);
    }
    return found;
}

// The mask also has bits for pressed pointer buttons, and 0 can mean that the query failed.
uint16_t modifierState(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, display.root()), nullptr));
    return pointer ? pointer->mask : 0;
}

// Empties the queue: events of other types are taken out and lost as well. The top bit marks
// events sent by another client and is masked off; type 0 counts errors.
int countEvents(const XcbDisplay& display, uint8_t responseType) {
    int count = 0;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(display.connection())}) {
        if ((event->response_type & ~0x80) == responseType) ++count;
    }
    return count;
}

PrivateXServer::PrivateXServer() {
    // Without -noreset the server resets whenever its last client leaves, and refuses
    // connections while it does.
    server_.start(
        "Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    // Xvfb writes its display number to standard output once it is ready, so "99" becomes ":99".
    // If nothing arrives within ten seconds the name stays empty, which callers must check.
    if (server_.waitForReadyRead(10000)) display_ = ":" + server_.readLine().trimmed();
}

PrivateXServer::~PrivateXServer() {
    server_.terminate();
    server_.waitForFinished(5000);
}

// Affects connections opened from now on; those already open stay with their server.
ScopedDisplay::ScopedDisplay(const QByteArray& display) : saved_(qgetenv("DISPLAY")) {
    qputenv("DISPLAY", display);
}

ScopedDisplay::~ScopedDisplay() {
    qputenv("DISPLAY", saved_);
}

}  // namespace velto::host::test
