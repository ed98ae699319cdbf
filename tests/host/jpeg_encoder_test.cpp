/*
 * Encodes generated pictures to JPEG and decodes them again to compare size and, for smooth
 * pictures, colours. Each test keeps one encoder for several calls or one large picture, so buffer
 * reuse, buffer growth and recovery after a refusal are covered as well.
 */
#include "host/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_pictures.h"

namespace velto::host {
namespace {

// Smooth colours, where a quality-92 JPEG stays within a few levels of the source.
std::vector<uint8_t> smoothBgra(int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            // The terms stay within a byte, so no channel wraps into a hard edge: at 640 x 480
            // blue runs from 40 to 189, green from 200 down to 81 and red from 90 to 149.
            p[0] = uint8_t(40 + x * 150 / w);
            p[1] = uint8_t(200 - y * 120 / h);
            p[2] = uint8_t(90 + (x + y) * 60 / (w + h));
            p[3] = 255;
        }
    }
    return pixels;
}

TEST(JpegEncoder, DecodesCloseToThePictureFromBothByteOrders) {
    JpegEncoder encoder;
    // 37 x 19 is no multiple of the 8-pixel JPEG block, so it exercises partly filled blocks at
    // the edges.
    for (const auto& [w, h] : {std::pair{1, 1}, {37, 19}, {640, 480}}) {
        const auto bgra = smoothBgra(w, h);
        for (const bool rgba : {false, true}) {
            // Both inputs show the same picture. Ignoring the flag would swap red and blue, which
            // differ by 50 in the first pixel, far above the tolerance of 8.
            const auto input = rgba ? test::toRgba(bgra) : bgra;
            ASSERT_TRUE(encoder.encode(input.data(), w, h, rgba));
            const auto bytes = encoder.bytes();
            ASSERT_GE(bytes.size(), 3u);
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8);
            const auto decoded = test::decodeJpeg(bytes);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->w, w);
            EXPECT_EQ(decoded->h, h);
            EXPECT_LE(test::maxDifference(decoded->rgb, test::expectedRgb(bgra)), 8)
                << w << "x" << h << (rgba ? " RGBA" : " BGRA");
        }
    }
}

TEST(JpegEncoder, GrowsItsBufferForPicturesThatCompressBadly) {
    // Pure noise takes about a byte per pixel, more than the half byte reserved at first.
    const int w = 600, h = 400;
    std::vector<uint8_t> noise(size_t(w) * h * 4);
    // A fixed seed gives the same noise on every run. The top byte is used because the low bits of
    // such a generator repeat quickly.
    uint32_t state = 12345;
    for (auto& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    JpegEncoder encoder;
    ASSERT_TRUE(encoder.encode(noise.data(), w, h, false));
    // The threshold is 120,000 + 16,384 = 136,384 bytes; decoding then shows that the data
    // survived the growth.
    EXPECT_GT(encoder.bytes().size(), size_t(w) * h / 2 + 16384);
    const auto decoded = test::decodeJpeg(encoder.bytes());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->w, w);
    EXPECT_EQ(decoded->h, h);
}

TEST(JpegEncoder, RefusesEmptyAndOversizedPicturesAndStaysUsable) {
    JpegEncoder encoder;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(encoder.encode(nullptr, 1, 1, false));
    EXPECT_FALSE(encoder.encode(pixel, 0, 1, false));
    EXPECT_FALSE(encoder.encode(pixel, 1, -3, false));
    // Only four bytes stand behind the pointer, so the width must be refused before any pixel is
    // read.
    EXPECT_FALSE(encoder.encode(pixel, 70000, 1, false));  // beyond JPEG's 65500
    EXPECT_TRUE(encoder.bytes().empty());
    EXPECT_TRUE(encoder.encode(pixel, 1, 1, false));
}

}  // namespace
}  // namespace velto::host
