#pragma once

#include "host/desktop_rect.h"
#include "saved_window_state.h"

#include <windows.h>

#include <optional>

namespace velto::host::win32 {

// The main window's three shapes: normal, hidden while the screen is grabbed, and covering an
// area as a borderless topmost popup (the selection overlay's monitor, the record bar). The normal
// shape is saved by the first hide or cover and restored by uncover.
class MainWindowShaper {
public:
    // Turns off the compositor's show and hide animations for the window.
    explicit MainWindowShaper(HWND window);

    // Hides the window and waits until the compositor has presented the screen without it; true
    // when the window was not on the screen before (hidden or minimised).
    bool hide();
    // Makes the window a borderless topmost popup over r, in front with the focus when activate.
    void cover(const DesktopRect& r, bool activate);
    // Brings back the saved normal shape, shown in front with the focus or left hidden.
    void uncover(bool show);
    // Leaves the window out of screen captures, or takes it back. False when the system refused,
    // as systems before Windows 10 2004 do.
    bool exclude(bool on);

    bool covering() const { return covering_; }
    // The window's messages before any other handling: while covering, the window has no border
    // or caption, can be as small as 1 × 1 and keeps the cover rectangle when the monitor's scale
    // changes (WM_DPICHANGED's suggested rectangle is rewritten, the message goes on to the
    // toolkit). Empty when the message is not handled here.
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wparam, LPARAM lparam);

private:
    void saveState();

    HWND window_;
    std::optional<SavedWindowState> saved_;
    bool covering_ = false;
    RECT coverRect_{};
};

}  // namespace velto::host::win32
