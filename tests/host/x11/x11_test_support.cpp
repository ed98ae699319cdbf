#include "tests/host/x11/x11_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <xcb/xcb_icccm.h>

#include <cstring>

namespace velto::host::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void spinEventLoop(int ms) {
    waitUntil([] { return false; }, ms);
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

std::vector<xcb_window_t> rootChildren(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, display.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::vector<xcb_window_t> windowsWithClass(const XcbDisplay& display, const char* instance) {
    std::vector<xcb_window_t> found;
    xcb_connection_t* c = display.connection();
    for (xcb_window_t window : rootChildren(display)) {
        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (!xcb_icccm_get_wm_class_reply(c, xcb_icccm_get_wm_class(c, window), &wmClass,
                                          nullptr)) {
            continue;
        }
        if (std::strcmp(wmClass.instance_name, instance) == 0) found.push_back(window);
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
    }
    return found;
}

uint16_t modifierState(const XcbDisplay& display) {
    xcb_connection_t* c = display.connection();
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, display.root()), nullptr));
    return pointer ? pointer->mask : 0;
}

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
    if (server_.waitForReadyRead(10000)) display_ = ":" + server_.readLine().trimmed();
}

PrivateXServer::~PrivateXServer() {
    server_.terminate();
    server_.waitForFinished(5000);
}

ScopedDisplay::ScopedDisplay(const QByteArray& display) : saved_(qgetenv("DISPLAY")) {
    qputenv("DISPLAY", display);
}

ScopedDisplay::~ScopedDisplay() {
    qputenv("DISPLAY", saved_);
}

}  // namespace velto::host::test
