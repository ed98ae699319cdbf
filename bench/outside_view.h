#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

namespace velto::bench {

// What another program sees of the running app, over an X connection of its own: screen pixels,
// the main window's state, and keys typed as a user types them (XTEST).
class OutsideView {
public:
    OutsideView();
    ~OutsideView();
    OutsideView(const OutsideView&) = delete;
    OutsideView& operator=(const OutsideView&) = delete;

    bool ok() const { return ok_; }
    // The X server's process, from the credentials of the connection's peer; 0 when unknown (a
    // server reached over TCP).
    int serverPid() const;
    QSize screenSize() const;

    // One pixel of the screen as 0xRRGGBB.
    uint32_t pixel(QPoint p);
    // The root window's background becomes this picture (RGB32, the screen's size).
    void setRootPicture(const QImage& picture);
    void warpPointer(QPoint p);
    // Paints a small square of the root window, so that two grabs of the screen differ.
    void mark(QRect square, uint32_t rgb);

    // Ctrl+Shift+<letter> as one chord, or a single key by keysym.
    void pressChord(char letter);
    void pressKey(uint32_t keysym);

    // The client window titled "VELTO CAPTURE", or none.
    xcb_window_t mainWindow();
    bool viewable(xcb_window_t w);
    // Asks the window manager to minimise the window (ICCCM iconify).
    void minimise(xcb_window_t w);

private:
    uint8_t keycode(uint32_t keysym);
    void fakeKey(uint8_t code, bool down);
    bool titled(xcb_window_t w);

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    bool ok_ = false;
};

}  // namespace velto::bench
