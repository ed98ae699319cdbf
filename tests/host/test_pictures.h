#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velto::host::test {

// An opaque w × h B,G,R,A picture (as a screen grab is) with flat runs, gradients and noise, so
// encoders meet every kind of row.
std::vector<uint8_t> makeBgraPicture(int w, int h, uint32_t seed = 1);

// The same picture in R,G,B,A order.
std::vector<uint8_t> toRgba(std::span<const uint8_t> bgra);

// The R,G,B bytes (3 per pixel, no padding) a faithful 24-bit encoding of bgra holds.
std::vector<uint8_t> expectedRgb(std::span<const uint8_t> bgra);

struct Decoded {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, rows from the top, no padding
};

// Strict decoders: nothing when the file is damaged in any way the library notices.
std::optional<Decoded> decodePng(std::span<const uint8_t> file);
std::optional<Decoded> decodeJpeg(std::span<const uint8_t> file);

// Largest absolute difference between two equally long byte runs.
int maxDifference(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace velto::host::test
