#pragma once

#include <windows.h>

#include <cstdint>

namespace velto::host::win32 {

// Puts a w × h picture (4 bytes a pixel, rows from the top; B,G,R,A, or R,G,B,A when rgba) on the
// clipboard as its only content, a 24-bit bottom-up CF_DIB, with owner as the clipboard's owner.
// Another program may hold the clipboard open: it is tried 10 times, 30 ms apart. False when the
// memory cannot be had, the clipboard stays busy (it is then unchanged) or the system refuses
// the data.
bool copyImageToClipboard(HWND owner, const uint8_t* pixels, int w, int h, bool rgba);

}  // namespace velto::host::win32
