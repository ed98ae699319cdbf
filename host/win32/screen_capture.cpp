/*
 * Takes a still picture of one monitor together with the windows and pointer position on it. A
 * grab first finds the monitor, then copies its pixels into a cached bitmap or, failing that, a
 * black buffer, and finally lists windows and places the pointer relative to the monitor's corner.
 * Shared ownership ties the two sides together: the returned pixels keep their bitmap alive, and
 * the cache reuses a bitmap only when it is the sole owner. A separate lookup matches a desktop
 * corner to a DXGI output.
 */
#include "screen_capture.h"

#include "monitor_dpi.h"
#include "win32_handles.h"
#include "window_list_filter.h"

#include <dwmapi.h>
#include <dxgi.h>

#include <algorithm>
#include <utility>

namespace velto::host::win32 {
namespace {

DesktopRect desktopRect(const RECT& r) {
    // Subtracting in 64 bits keeps the difference from overflowing before it is narrowed.
    return {int32_t(r.left), int32_t(r.top), int32_t(int64_t{r.right} - r.left),
            int32_t(int64_t{r.bottom} - r.top)};
}

POINT cursorPosition() {
    POINT p{0, 0};
    if (!GetCursorPos(&p)) p = {0, 0};
    return p;
}

WindowFacts factsOf(HWND window, HWND mainWindow) {
    WindowFacts facts;
    facts.isMainWindow = window == mainWindow;
    facts.visible = IsWindowVisible(window);
    facts.minimised = IsIconic(window);
    // The remaining facts keep their defaults for these windows, which spares the compositor
    // queries.
    if (facts.isMainWindow || !facts.visible || facts.minimised) return facts;
    DWORD cloaked = 0;
    // A cloaked window still counts as visible to IsWindowVisible although the compositor does not
    // show it.
    facts.cloaked =
        SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
        cloaked != 0;
    facts.extendedStyle = uint32_t(GetWindowLongPtrW(window, GWL_EXSTYLE));
    RECT bounds{};
    // These bounds leave out the drop shadow, which GetWindowRect may include.
    if (SUCCEEDED(
            DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds))) {
        facts.frameBounds = desktopRect(bounds);
    }
    if (GetWindowRect(window, &bounds)) facts.windowRect = desktopRect(bounds);
    return facts;
}

struct Enumeration {
    DesktopRect monitor;
    HWND except;
    std::vector<int32_t> entries;
};

BOOL CALLBACK addWindow(HWND window, LPARAM context) {
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    addWindowEntry(factsOf(window, enumeration->except), enumeration->monitor,
                   enumeration->entries);
    // Returning FALSE would end the enumeration early.
    return TRUE;
}

}  // namespace

MonitorInfo cursorMonitorRect() {
    const HMONITOR monitor = MonitorFromPoint(cursorPosition(), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    MonitorInfo result;
    if (GetMonitorInfoW(monitor, &info)) result.rect = desktopRect(info.rcMonitor);
    result.scale = double(monitorDpi(monitor)) / USER_DEFAULT_SCREEN_DPI;
    return result;
}

std::vector<int32_t> listWindowsOn(const DesktopRect& monitor, HWND except) {
    Enumeration enumeration{monitor, except, {}};
    // EnumWindows calls back before it returns, so passing the address of a local is sound.
    EnumWindows(addWindow, reinterpret_cast<LPARAM>(&enumeration));
    return std::move(enumeration.entries);
}

// A top-down 32-bit bitmap section selected into a memory device context for its whole life.
struct ScreenCapture::Surface {
    // Declared before the bitmap and therefore destroyed after it.
    UniqueMemoryDc dc;
    UniqueBitmap bitmap;
    HGDIOBJ previous = nullptr;
    uint8_t* bits = nullptr;
    int32_t w = 0;
    int32_t h = 0;

    ~Surface() {
        // A bitmap still selected into a context cannot be deleted.
        if (previous) SelectObject(dc.get(), previous);
    }
};

bool copyScreen(HDC target, const DesktopRect& r) {
    const WindowDc screen(nullptr);
    // CAPTUREBLT takes layered windows along.
    return BitBlt(target, 0, 0, r.w, r.h, screen.get(), r.x, r.y, SRCCOPY | CAPTUREBLT) != FALSE;
}

ScreenCapture::ScreenCapture(ScreenCopy copy) : copy_(std::move(copy)) {}
ScreenCapture::~ScreenCapture() = default;

std::shared_ptr<ScreenCapture::Surface> ScreenCapture::surfaceFor(int32_t w, int32_t h) {
    // A count of 1 means only this member holds the surface. A grab still in use raises it, and
    // the next grab then gets a new surface instead of overwriting those pixels.
    if (surface_ && surface_.use_count() == 1 && surface_->w == w && surface_->h == h) {
        return surface_;
    }
    // Letting go first means an unused old bitmap is freed before the new one is allocated.
    surface_.reset();
    const WindowDc screen(nullptr);
    auto surface = std::make_shared<Surface>();
    surface->dc.reset(CreateCompatibleDC(screen.get()));
    if (!surface->dc) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface->bitmap.reset(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!surface->bitmap || !bits) return nullptr;
    surface->previous = SelectObject(surface->dc.get(), surface->bitmap.get());
    surface->bits = static_cast<uint8_t*>(bits);
    surface->w = w;
    surface->h = h;
    // Cached only once complete, so a failure above leaves the cache empty and the next grab tries
    // again.
    surface_ = surface;
    return surface;
}

ScreenGrab ScreenCapture::captureCursorMonitor(HWND mainWindow) {
    ScreenGrab result;
    result.monitor = cursorMonitorRect();
    const DesktopRect& r = result.monitor.rect;
    // Four bytes per pixel: 1920 × 1080 gives 8,294,400. Negative sides count as 0.
    const size_t size = size_t(std::max(r.w, 0)) * size_t(std::max(r.h, 0)) * 4;
    uint8_t* pixels = nullptr;
    if (auto surface = r.empty() ? nullptr : surfaceFor(r.w, r.h)) {
        const bool copied = copy_(surface->dc.get(), r);
        // GDI may batch drawing calls, so they must finish before the bits are accessed directly.
        GdiFlush();
        pixels = surface->bits;
        if (!copied) std::fill_n(pixels, size, uint8_t{0});
        result.pixels = {pixels, size, surface};
    } else {
        auto black = std::make_shared<std::vector<uint8_t>>(size, 0);
        pixels = black->data();
        result.pixels = {pixels, size, black};
    }
    // Every fourth byte is alpha, which GDI copies do not reliably fill; 255 makes each pixel
    // opaque, including the black fallback.
    for (size_t i = 3; i < size; i += 4) pixels[i] = 255;
    result.windows = listWindowsOn(r, mainWindow);
    const POINT p = cursorPosition();
    // On a monitor starting at x = -1920, a pointer at -1900 gives 20.
    result.cx = int32_t(int64_t{p.x} - r.x);
    result.cy = int32_t(int64_t{p.y} - r.y);
    return result;
}

int32_t outputIndexAt(int32_t x, int32_t y) {
    ComPtr<IDXGIFactory1> factory;
    if (FAILED(CreateDXGIFactory1(IID_PPV_ARGS(&factory)))) return -1;
    ComPtr<IDXGIAdapter1> adapter;
    if (FAILED(factory->EnumAdapters1(0, &adapter))) return -1;
    for (UINT i = 0;; ++i) {
        ComPtr<IDXGIOutput> output;
        // Running past the last output makes this call fail, which is what ends the loop.
        if (FAILED(adapter->EnumOutputs(i, &output))) return -1;
        DXGI_OUTPUT_DESC desc{};
        // Only an exact corner matches; a point inside an output does not.
        if (SUCCEEDED(output->GetDesc(&desc)) && desc.DesktopCoordinates.left == x &&
            desc.DesktopCoordinates.top == y) {
            return int32_t(i);
        }
    }
}

}  // namespace velto::host::win32
