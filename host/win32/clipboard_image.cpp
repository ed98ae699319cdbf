/*
 * Prepares the picture as a DIB in global memory before opening the clipboard, so a failed
 * allocation leaves the old content alone and the clipboard is held open only briefly.
 */
#include "clipboard_image.h"

#include "host/pixel_rows.h"
#include "win32_handles.h"

namespace velto::host::win32 {
namespace {

constexpr int kOpenAttempts = 10;
constexpr DWORD kRetryDelayMs = 30;

// Blocks the caller while the clipboard is busy, for about 300 ms at worst: 10 tries, each failure
// followed by a 30 ms sleep.
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(kRetryDelayMs);
    }
    return false;
}

}  // namespace

bool copyImageToClipboard(HWND owner, const uint8_t* pixels, int w, int h, bool rgba) {
    const auto size = dibSize(w, h);
    if (!size) return false;
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, *size));
    if (!block) return false;
    {
        // The inner scope ends the lock before SetClipboardData, which needs the block unlocked.
        const LockedGlobal locked(block.get());
        if (!locked.data()) return false;
        writeDib(pixels, w, h, rgba, static_cast<uint8_t*>(locked.data()));
    }
    if (!openClipboard(owner)) return false;
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_DIB, block.get()) != nullptr;
    // Once placed, the block belongs to the clipboard.
    if (placed) block.release();
    CloseClipboard();
    return placed;
}

}  // namespace velto::host::win32
