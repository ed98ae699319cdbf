#include "main_window_shaper.h"

#include "window_focus.h"

#include <dwmapi.h>

namespace velto::host::win32 {

MainWindowShaper::MainWindowShaper(HWND window) : window_(window) {
    const BOOL disabled = TRUE;
    DwmSetWindowAttribute(window_, DWMWA_TRANSITIONS_FORCEDISABLED, &disabled, sizeof disabled);
}

void MainWindowShaper::saveState() {
    if (!saved_) saved_ = SavedWindowState::read(window_);
}

bool MainWindowShaper::hide() {
    // A minimised or hidden window has nothing on the screen that a grab could catch.
    const bool offScreen = !IsWindowVisible(window_) || IsIconic(window_);
    saveState();
    ShowWindow(window_, SW_HIDE);
    DwmFlush();
    return offScreen;
}

void MainWindowShaper::cover(const DesktopRect& r, bool activate) {
    saveState();
    covering_ = true;
    coverRect_ = {r.x, r.y, LONG(r.right()), LONG(r.bottom())};
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    UINT flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
    if (!activate) flags |= SWP_NOACTIVATE;
    SetWindowPos(window_, HWND_TOPMOST, r.x, r.y, r.w, r.h, flags);
    if (activate) forceForeground(window_);
}

void MainWindowShaper::uncover(bool show) {
    if (!saved_) {
        if (show) {
            ShowWindow(window_, SW_SHOW);
            forceForeground(window_);
        }
        return;
    }
    const SavedWindowState state = *saved_;
    saved_.reset();
    covering_ = false;
    ShowWindow(window_, SW_HIDE);
    SetWindowLongPtrW(window_, GWL_STYLE, state.style & ~LONG_PTR(WS_VISIBLE));
    SetWindowLongPtrW(window_, GWL_EXSTYLE, state.extendedStyle & ~LONG_PTR(WS_EX_TOPMOST));
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    WINDOWPLACEMENT placement = state.placement;
    placement.length = sizeof placement;
    if (!show) {
        placement.showCmd = SW_HIDE;
        SetWindowPlacement(window_, &placement);
        return;
    }
    placement.showCmd = shownCommand(placement.showCmd, placement.flags);
    SetWindowPlacement(window_, &placement);
    forceForeground(window_);
}

bool MainWindowShaper::exclude(bool on) {
    // Systems before Windows 10 2004 refuse WDA_EXCLUDEFROMCAPTURE. Their WDA_MONITOR would put a
    // black box into the recording, so the answer is false and the app places the bar elsewhere.
    return SetWindowDisplayAffinity(window_, on ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE) != FALSE;
}

std::optional<LRESULT> MainWindowShaper::handleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    if (!covering_) return std::nullopt;
    switch (message) {
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {1, 1};
            return 0;
        case WM_NCCALCSIZE:
            // The whole window is client area.
            if (wparam != 0) return 0;
            return std::nullopt;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_DPICHANGED: {
            // The toolkit must see the change, or it keeps the old screen and pixel ratio; it then
            // moves the window to the suggested rectangle. A window still at its cover place stays
            // there; one dragged elsewhere (the record bar) takes the system's suggestion.
            RECT now{};
            if (lparam && GetWindowRect(window_, &now) && EqualRect(&now, &coverRect_))
                *reinterpret_cast<RECT*>(lparam) = coverRect_;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace velto::host::win32
