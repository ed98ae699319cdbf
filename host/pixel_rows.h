#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velto::host {

// Conversion of a grabbed or rendered 32-bit picture (w × h pixels, rows from the top, no gap;
// B,G,R,A when rgba is false, R,G,B,A when true; alpha premultiplied) into 24-bit B,G,R rows
// padded with zeros to a multiple of 4 bytes, the layout of an uncompressed Windows bitmap.
// Formats without alpha show transparent pixels as white, not as the black their colour bytes
// hold.

// One premultiplied colour byte laid over white.
inline uint8_t overWhite(uint8_t c, uint8_t a) {
    const int v = c + 255 - a;
    return uint8_t(v > 255 ? 255 : v);
}

// One premultiplied pixel as straight colour and alpha: o[0] = px[First], o[1] = px[1],
// o[2] = px[2 - First], o[3] = alpha. First = the source's red offset gives R,G,B,A; the other
// offset keeps the source's order. Fully transparent pixels become transparent black.
template <int First>
void straightPixel(const uint8_t* px, uint8_t* o) {
    const unsigned a = px[3];
    if (a == 255) {
        o[0] = px[First];
        o[1] = px[1];
        o[2] = px[2 - First];
    } else if (a == 0) {
        o[0] = o[1] = o[2] = 0;
    } else {
        const auto unpremultiplied = [a](unsigned c) {
            const unsigned v = (c * 255 + a / 2) / a;
            return uint8_t(v > 255 ? 255 : v);
        };
        o[0] = unpremultiplied(px[First]);
        o[1] = unpremultiplied(px[1]);
        o[2] = unpremultiplied(px[2 - First]);
    }
    o[3] = uint8_t(a);
}

// The w × h pixels as straight B,G,R,A, 4 × w bytes a row, into out (4 × w × h bytes).
void straightBgra(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* out);

// Whether any of the w × h 32-bit pixels has an alpha byte below 255.
bool hasTransparency(const uint8_t* pixels, int w, int h);

// rows × w pixels laid over white into out (same layout, alpha 255); out may be pixels.
void overWhite(const uint8_t* pixels, int w, int rows, uint8_t* out);

struct RowLayout {
    uint32_t stride;     // bytes per converted row: 3 × w rounded up to a multiple of 4
    uint32_t imageSize;  // h × stride
};

// The layout of a w × h picture, or nothing when w or h is negative or the sizes do not fit the
// 32-bit fields of a bitmap header.
std::optional<RowLayout> rowLayout(int w, int h);

enum class RowOrder { topDown, bottomUp };

// Writes the h converted rows into out, which must hold rowLayout(w, h)->imageSize bytes.
// False, with nothing written, when rowLayout(w, h) has no value.
bool convertRows(const uint8_t* pixels, int w, int h, bool rgba, RowOrder order, uint8_t* out);

// Size of a device-independent bitmap of a w × h picture as the clipboard holds it: the 40-byte
// info header, then the rows bottom-up.
std::optional<size_t> dibSize(int w, int h);

// Writes that bitmap into out, which must hold dibSize(w, h) bytes. False, with nothing written,
// when dibSize(w, h) has no value.
bool writeDib(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* out);

// Size of the bitmap file of a w × h picture: 14-byte file header, 40-byte info header, rows.
std::optional<size_t> bmpFileSize(int w, int h);

// Writes the bitmap file (bottom-up rows) into out, which must hold bmpFileSize(w, h) bytes.
// False, with nothing written, when bmpFileSize(w, h) has no value.
bool writeBmpFile(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* out);

}  // namespace velto::host
