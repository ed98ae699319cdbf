#pragma once

#include <cstdint>
#include <string>

namespace velto::host::win32 {

// Writes a w × h picture (4 bytes a pixel, rows from the top; B,G,R,A, or R,G,B,A when rgba) as a
// 24-bit PNG, or a JPEG of quality 0.92 when jpg, whatever the path's extension, through the
// Windows Imaging Component. The file is written beside its final place under a temporary name and
// then renamed over it, so a failure leaves neither a partial file nor a harmed earlier one. COM
// must be initialised on the calling thread.
bool saveImageFile(const uint8_t* pixels, int w, int h, bool rgba, const std::wstring& path,
                   bool jpg);

}  // namespace velto::host::win32
