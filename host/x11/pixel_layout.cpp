/*
 * Recognises the pixel format of the root window and turns its pixels into opaque BGRA.
 * rootPixelFormat gathers the facts from the connection setup without a request to the server,
 * layoutFor accepts or rejects them, and the layout it returns tells copyOpaque whether the bytes
 * need reversing.
 */
#include "host/x11/pixel_layout.h"

#include <bit>
#include <cstring>

namespace velto::host {

namespace {

// The fourth byte in memory, whatever the byte order of this machine.
constexpr uint32_t kAlpha = std::endian::native == std::endian::little ? 0xff000000u : 0xffu;

// Looks only under the root's own depth. The result points into the setup data, which belongs to
// the connection; null when no visual matches.
const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d)) {
        if (d.data->depth != screen->root_depth) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) return v.data;
        }
    }
    return nullptr;
}

const xcb_format_t* pixmapFormat(const xcb_setup_t* setup, uint8_t depth) {
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == depth) return f.data;
    }
    return nullptr;
}

// memcpy lets the pixel address have any alignment, and compilers turn it into a plain load.
uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

std::optional<PixelLayout> layoutFor(const ServerPixelFormat& f) {
    const bool depthOk = f.depth == 24 || f.depth == 32;
    // With both at 32, a row of n pixels takes exactly 4 * n bytes.
    const bool packed = f.bitsPerPixel == 32 && f.scanlinePad == 32;
    const bool rgb = f.redMask == 0xff0000u && f.greenMask == 0xff00u && f.blueMask == 0xffu;
    if (!depthOk || !packed || !rgb) return std::nullopt;
    // Under these masks a pixel is the number 0xXXRRGGBB: stored low byte first it reads B G R X,
    // high byte first X R G B.
    return f.msbFirst ? PixelLayout::Xrgb : PixelLayout::Bgrx;
}

// A format or visual that is not found leaves its fields 0, which layoutFor rejects.
ServerPixelFormat rootPixelFormat(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    ServerPixelFormat f;
    f.depth = screen->root_depth;
    f.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    if (const xcb_format_t* format = pixmapFormat(setup, f.depth)) {
        f.bitsPerPixel = format->bits_per_pixel;
        f.scanlinePad = format->scanline_pad;
    }
    if (const xcb_visualtype_t* visual = rootVisual(screen)) {
        f.redMask = visual->red_mask;
        f.greenMask = visual->green_mask;
        f.blueMask = visual->blue_mask;
    }
    return f;
}

void copyOpaque(const uint8_t* src, uint8_t* dst, size_t count, PixelLayout layout) {
    if (layout == PixelLayout::Bgrx) {
        for (size_t i = 0; i < count; ++i) store(dst + 4 * i, load(src + 4 * i) | kAlpha);
        return;
    }
    // Reversing the bytes of a loaded word reverses them in memory: X R G B becomes B G R X.
    for (size_t i = 0; i < count; ++i) {
        // Bytes 00 11 22 33 become 33 22 11 ff. Alpha is set after the swap; before it, the fourth
        // byte is still blue.
        store(dst + 4 * i, __builtin_bswap32(load(src + 4 * i)) | kAlpha);
    }
}

void makeOpaque(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) pixels[4 * i + 3] = 0xff;
}

}  // namespace velto::host
