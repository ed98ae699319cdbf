#pragma once

#include "host/desktop_rect.h"
#include "win32_handles.h"

#include <windows.h>

namespace velto::host::win32 {

// The red ring drawn just outside a recorded area: a topmost, click-through, layered window of
// class "VELTO_CAPTURE_FRAME" shaped to the ring and left out of screen captures. At most one
// exists: showing a new ring replaces the old one.
class FrameWindow {
public:
    FrameWindow() = default;
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // A ring of thickness t around r; none when t is 0 or the window cannot be made.
    void show(const DesktopRect& r, int32_t t);
    void hide() { window_.reset(); }
    HWND handle() const { return window_.get(); }

private:
    UniqueWindow window_;
};

}  // namespace velto::host::win32
