#pragma once

#include "host/x11/xcb_display.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace velto::host::test {

// Runs the Qt event loop until `condition` holds or `timeoutMs` has passed; answers the
// condition's last value.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000);
// Runs the event loop for a fixed time, for the few places where nothing can be waited for.
void spinEventLoop(int ms);
// Runs xdotool with the arguments to its end; true when it exited with 0.
bool xdotool(const QStringList& arguments);

// The windows directly below the root whose WM_CLASS instance is `instance`.
std::vector<xcb_window_t> windowsWithClass(const XcbDisplay& display, const char* instance);
// The children of the root, bottom to top.
std::vector<xcb_window_t> rootChildren(const XcbDisplay& display);
// The key and button state, locked modifiers included.
uint16_t modifierState(const XcbDisplay& display);
// Reads every event that has arrived and counts those of the given type.
int countEvents(const XcbDisplay& display, uint8_t responseType);

// An Xvfb of its own, without a window manager, for as long as the object lives.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    // ":N", or empty when the server did not start.
    const QByteArray& display() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
};

// Points DISPLAY, which every service and xdotool read, elsewhere for the object's lifetime.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const QByteArray& display);
    ~ScopedDisplay();

private:
    QByteArray saved_;
};

}  // namespace velto::host::test
