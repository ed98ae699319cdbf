/*
 * Turns 32-bit premultiplied pixels into straight or white-backed 32-bit pixels, or into padded
 * 24-bit rows with bitmap headers. The size functions and the bitmap writers go through rowLayout,
 * so each of them refuses an unfit picture by the same test, before a byte is written.
 * writeBmpFile puts its file header before the output of writeDib, which puts the info header
 * before that of convertRows.
 */
#include "pixel_rows.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velto::host {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Copies one row of w pixels laid over white; Red is the byte offset of red in a source pixel
// (0 or 2).
template <int Red>
void convertRow(const uint8_t* src, int w, uint8_t* dst) {
    for (int x = 0; x < w; ++x, src += 4, dst += 3) {
        // Premultiplied colour 64 with alpha 128 gives 64 + 255 - 128 = 191. Blue is read from the
        // offset opposite to red's.
        dst[0] = overWhite(src[2 - Red], src[3]);
        dst[1] = overWhite(src[1], src[3]);
        dst[2] = overWhite(src[Red], src[3]);
    }
}

// Writes the low byte first whatever the machine's byte order, and moves the caller's pointer past
// the field.
void putU16(uint8_t*& p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p += 2;
}

void putU32(uint8_t*& p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    p += 4;
}

void writeInfoHeader(int w, int h, const RowLayout& layout, uint8_t* p) {
    putU32(p, kInfoHeaderSize);
    putU32(p, uint32_t(w));
    putU32(p, uint32_t(h));  // positive height: rows stored bottom-up
    putU16(p, 1);            // planes
    putU16(p, 24);           // bits per pixel
    putU32(p, 0);            // uncompressed
    putU32(p, layout.imageSize);
    for (int i = 0; i < 4; ++i) putU32(p, 0);  // pixels per metre (x, y), colours used, important
}

}  // namespace

// Blocks of alpha bytes are combined without a branch, which the compiler vectorises: a 4K
// screenshot is read in a few milliseconds.
bool hasTransparency(const uint8_t* pixels, int w, int h) {
    constexpr size_t block = 4096;
    const size_t count = size_t(w) * size_t(h);
    for (size_t start = 0; start < count; start += block) {
        const size_t end = std::min(count, start + block);
        uint8_t all = 255;
        // The AND stays 255 only while each alpha byte is 255, since a lower value has at least
        // one cleared bit.
        for (size_t i = start; i < end; ++i) all &= pixels[4 * i + 3];
        if (all != 255) return true;
    }
    return false;
}

void straightBgra(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* out) {
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i, pixels += 4, out += 4) {
        if (rgba) {
            // The 2 is the offset opposite to red's here, so an R,G,B,A source comes out as
            // B,G,R,A.
            straightPixel<2>(pixels, out);
        } else {
            straightPixel<0>(pixels, out);
        }
    }
}

void overWhite(const uint8_t* pixels, int w, int rows, uint8_t* out) {
    const size_t count = size_t(w) * size_t(rows);
    for (size_t i = 0; i < count; ++i, pixels += 4, out += 4) {
        // Alpha is read for all three colours before out[3] is overwritten, which lets out be the
        // source itself.
        for (int c = 0; c < 3; ++c) out[c] = overWhite(pixels[c], pixels[3]);
        out[3] = 255;
    }
}

std::optional<RowLayout> rowLayout(int w, int h) {
    if (w < 0 || h < 0) return std::nullopt;
    // Adding 3 and clearing the two low bits rounds up: w = 5 needs 15 bytes, 18 after the
    // addition, 16 as the stride.
    const uint64_t stride = (3 * uint64_t(w) + 3) & ~uint64_t(3);
    const uint64_t imageSize = stride * uint64_t(h);
    // Both headers are deducted so that the total in the file header also fits 32 bits.
    const uint64_t limit = std::numeric_limits<uint32_t>::max() - kFileHeaderSize - kInfoHeaderSize;
    // With h = 0 the image size is 0 whatever the width, so the stride needs its own test.
    if (imageSize > limit || stride > limit) return std::nullopt;
    return RowLayout{uint32_t(stride), uint32_t(imageSize)};
}

bool convertRows(const uint8_t* pixels, int w, int h, bool rgba, RowOrder order, uint8_t* out) {
    const auto layout = rowLayout(w, h);
    if (!layout) return false;
    const size_t stride = layout->stride;
    const size_t pixelBytes = 3 * size_t(w);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = pixels + size_t(y) * w * 4;
        // Bottom-up with h = 3 sends source row 0 to output row 2.
        const size_t row = order == RowOrder::topDown ? size_t(y) : size_t(h - 1 - y);
        uint8_t* dst = out + row * stride;
        if (rgba) {
            convertRow<0>(src, w, dst);
        } else {
            convertRow<2>(src, w, dst);
        }
        std::memset(dst + pixelBytes, 0, stride - pixelBytes);
    }
    return true;
}

std::optional<size_t> bmpFileSize(int w, int h) {
    const auto layout = rowLayout(w, h);
    if (!layout) return std::nullopt;
    return size_t(kFileHeaderSize) + kInfoHeaderSize + layout->imageSize;
}

std::optional<size_t> dibSize(int w, int h) {
    const auto layout = rowLayout(w, h);
    if (!layout) return std::nullopt;
    return size_t(kInfoHeaderSize) + layout->imageSize;
}

bool writeDib(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* out) {
    const auto layout = rowLayout(w, h);
    if (!layout) return false;
    writeInfoHeader(w, h, *layout, out);
    return convertRows(pixels, w, h, rgba, RowOrder::bottomUp, out + kInfoHeaderSize);
}

bool writeBmpFile(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* out) {
    const auto layout = rowLayout(w, h);
    if (!layout) return false;
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
    uint8_t* p = out;
    *p++ = 'B';
    *p++ = 'M';
    putU32(p, offset + layout->imageSize);
    putU32(p, 0);  // two reserved 16-bit fields
    putU32(p, offset);
    // By now p has moved 14 bytes, to where the info header starts. A 2 × 2 picture has stride 8
    // and 16 image bytes, so the size field holds 70.
    return writeDib(pixels, w, h, rgba, p);
}

}  // namespace velto::host
