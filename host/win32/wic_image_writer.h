#pragma once

#include <cstdint>
#include <string>

namespace velto::host::win32 {

// Writes a w × h picture (4 bytes a pixel, rows from the top; B,G,R,A, or R,G,B,A when rgba,
// alpha premultiplied) as a PNG, 24-bit or with straight alpha when any pixel is not opaque, or a
// JPEG laid over white of quality 0.92 when jpg, whatever the path's extension, through the
// Windows Imaging Component. The file is written beside its final place under a temporary name and
// then renamed over it, so a failure leaves neither a partial file nor a harmed earlier one. COM
// must be initialised on the calling thread.
bool saveImageFile(const uint8_t* pixels, int w, int h, bool rgba, const std::wstring& path,
                   bool jpg);

}  // namespace velto::host::win32
