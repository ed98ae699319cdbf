#pragma once

#include <cstdint>

namespace velto::host {

// How each PNG row is filtered before deflate.
enum class PngFilter {
    sub,     // every row SUB: the difference to the pixel on the left
    up,      // every row UP: the difference to the pixel above
    perRow,  // SUB or UP, whichever promises the smaller sum of absolute differences
};

// Writes one PNG scanline (filter type byte, then w pixels as R,G,B) for the 32-bit source row
// cur (B,G,R,A unless rgba), with prev the source row above it, or nullptr on the first row.
// out receives 3 × w + 1 bytes.
void filterPngRow(const uint8_t* cur, const uint8_t* prev, int w, bool rgba, PngFilter filter,
                  uint8_t* out);

// The same for a picture with transparency, whose source pixels carry premultiplied alpha: the
// scanline holds w pixels as R,G,B,A with the colour unpremultiplied, as PNG stores it. out
// receives 4 × w + 1 bytes.
void filterPngRowWithAlpha(const uint8_t* cur, const uint8_t* prev, int w, bool rgba,
                           PngFilter filter, uint8_t* out);

}  // namespace velto::host
