/*
 * Draws a coloured border as one window with a hole cut in it. Each show destroys the previous
 * window, checks that the enlarged rectangle fits, then creates the new window hidden. Opacity,
 * shape and capture exclusion are applied before it is revealed, so it never appears as a filled
 * rectangle. The window procedure only has to fill the background, since the region clips it to
 * the ring.
 */
#include "frame_window.h"

#include <cstdint>

namespace velto::host::win32 {
namespace {

constexpr wchar_t kClassName[] = L"VELTO_CAPTURE_FRAME";
constexpr COLORREF kRingColour = RGB(0xE5, 0x39, 0x35);
constexpr BYTE kOpacity = 235;

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(window, &client);
        const UniqueBrush brush(CreateSolidBrush(kRingColour));
        FillRect(reinterpret_cast<HDC>(wparam), &client, brush.get());
        // Nonzero tells the system that the background is already erased.
        return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool registerClassOnce() {
    // A static initialiser runs once, because registering the same class name again would fail; a
    // failed result is kept too.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0;
    }();
    return registered;
}

}  // namespace

void FrameWindow::show(const DesktopRect& r, int32_t t) {
    hide();
    if (t <= 0 || r.empty() || !registerClassOnce()) return;
    // The outer size in 64 bits: a ring that would not fit the system's coordinates is not drawn.
    const int64_t outerW = int64_t{r.w} + 2 * int64_t{t};
    const int64_t outerH = int64_t{r.h} + 2 * int64_t{t};
    const int64_t left = int64_t{r.x} - t;
    const int64_t top = int64_t{r.y} - t;
    if (outerW > INT32_MAX || outerH > INT32_MAX || left < INT32_MIN || top < INT32_MIN) return;
    window_.reset(CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE,
        kClassName, L"", WS_POPUP, int(left), int(top), int(outerW), int(outerH), nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr));
    if (!window_) return;
    SetLayeredWindowAttributes(window_.get(), 0, kOpacity, LWA_ALPHA);
    UniqueRegion ring(CreateRectRgn(0, 0, int(outerW), int(outerH)));
    // Region coordinates start at the window's corner. With t = 4 and a 100 × 50 area, the window
    // is 108 × 58 and the hole runs from (4, 4) to (104, 54), exactly the recorded area.
    const UniqueRegion inside(CreateRectRgn(t, t, int(r.w + int64_t{t}), int(r.h + int64_t{t})));
    CombineRgn(ring.get(), ring.get(), inside.get(), RGN_DIFF);
    // The window owns the region once it is set.
    if (SetWindowRgn(window_.get(), ring.get(), FALSE)) ring.release();
    // Refused where the system cannot leave windows out of captures; the ring still shows.
    SetWindowDisplayAffinity(window_.get(), WDA_EXCLUDEFROMCAPTURE);
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
}

}  // namespace velto::host::win32
