#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

namespace velto::host {

// What the server says about the pixels of a Z-pixmap image of the root window.
struct ServerPixelFormat {
    uint8_t depth = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t scanlinePad = 0;
    bool msbFirst = false;  // the server's image byte order
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

// Memory order of the four bytes of one grabbed pixel; X stands for the undefined byte.
enum class PixelLayout { Bgrx, Xrgb };

// The layout for a format we can turn into BGRA: 8-bit channels (depth 24 or 32) in 32-bit
// pixels with rows that need no padding. Anything else has no layout: grabbing it would
// produce garbage.
std::optional<PixelLayout> layoutFor(const ServerPixelFormat& format);

// The format of the root window of `screen`, read from the connection setup.
ServerPixelFormat rootPixelFormat(const xcb_setup_t* setup, const xcb_screen_t* screen);

// Copies `count` pixels of `layout` into BGRA with alpha 255.
void copyOpaque(const uint8_t* src, uint8_t* dst, size_t count, PixelLayout layout);

// Sets every fourth byte (alpha) of a BGRA buffer to 255.
void makeOpaque(uint8_t* pixels, size_t count);

}  // namespace velto::host
