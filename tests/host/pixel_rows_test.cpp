/*
 * Checks the layout and the bytes of 24-bit bitmap rows, and of the BMP file around them. The
 * layout functions give the sizes, or nothing for a picture too large; the caller allocates the
 * buffer and the writers fill it. Results are held against offsets worked out by hand, against the
 * same picture in the other byte order, and against what Qt's BMP reader decodes.
 */
#include "host/pixel_rows.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <vector>

#include "test_pictures.h"

namespace velto::host {
namespace {

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t at) {
    // Little-endian. Only the top byte needs the cast: as a promoted int, a value of 0x80 or more
    // shifted by 24 would not fit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

uint16_t readU16(const std::vector<uint8_t>& bytes, size_t at) {
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

struct StrideCase {
    int w;
    uint32_t stride;
};

class RowStride : public testing::TestWithParam<StrideCase> {};

// The stride is three bytes a pixel rounded up to a multiple of four: width 5 takes 15 bytes, so
// 16, and three rows take 48.
TEST_P(RowStride, PadsThreeBytesPerPixelToFour) {
    const auto layout = rowLayout(GetParam().w, 3);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->stride, GetParam().stride);
    EXPECT_EQ(layout->imageSize, 3 * GetParam().stride);
}

INSTANTIATE_TEST_SUITE_P(Widths, RowStride,
                         testing::Values(StrideCase{0, 0}, StrideCase{1, 4}, StrideCase{2, 8},
                                         StrideCase{3, 12}, StrideCase{4, 12}, StrideCase{5, 16},
                                         StrideCase{3840, 11520}));

TEST(RowLayout, RefusesSizesBeyondTheBitmapFields) {
    EXPECT_FALSE(rowLayout(-1, 1));
    EXPECT_FALSE(rowLayout(1, -1));
    EXPECT_FALSE(rowLayout(INT_MAX, 1));  // one row alone is beyond 4 GiB
    // 65536 pixels make a row of 196608 bytes; 32768 such rows are 6 GiB, more than a 32-bit size
    // field holds.
    EXPECT_FALSE(rowLayout(65536, 32768));
    EXPECT_FALSE(bmpFileSize(65536, 32768));
    // 98304 bytes times 32768 rows is 3 GiB: it fits an unsigned 32-bit field, though not a signed
    // one.
    EXPECT_TRUE(rowLayout(32768, 32768));
    // Nothing is read or written for a refused size.
    EXPECT_FALSE(convertRows(nullptr, INT_MAX, 2, false, RowOrder::topDown, nullptr));
    EXPECT_FALSE(writeBmpFile(nullptr, 65536, 32768, false, nullptr));
}

TEST(ConvertRows, WritesBgrPixelsAndZeroPaddingInTheAskedOrder) {
    // 5 × 2: stride 16, one pad byte per row. The buffer starts dirty to catch unwritten pads.
    const auto bgra = test::makeBgraPicture(5, 2);
    for (const RowOrder order : {RowOrder::topDown, RowOrder::bottomUp}) {
        std::vector<uint8_t> rows(32, 0xAA);
        ASSERT_TRUE(convertRows(bgra.data(), 5, 2, false, order, rows.data()));
        for (int y = 0; y < 2; ++y) {
            const int outRow = order == RowOrder::topDown ? y : 1 - y;
            for (int x = 0; x < 5; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // The first three bytes of each source pixel are copied in their order and the
                    // fourth is dropped.
                    EXPECT_EQ(rows[outRow * 16 + x * 3 + c], bgra[(y * 5 + x) * 4 + c]);
                }
            }
            EXPECT_EQ(rows[outRow * 16 + 15], 0);
        }
    }
}

TEST(ConvertRows, RgbaAndBgraOfTheSamePictureGiveTheSameRows) {
    for (const int w : {1, 5, 64}) {
        const auto bgra = test::makeBgraPicture(w, 9, 7);
        const auto rgba = test::toRgba(bgra);
        const size_t size = rowLayout(w, 9)->imageSize;
        // The two buffers start with different fills, so a byte that neither call writes makes the
        // comparison fail.
        std::vector<uint8_t> fromBgra(size, 1);
        std::vector<uint8_t> fromRgba(size, 2);
        ASSERT_TRUE(convertRows(bgra.data(), w, 9, false, RowOrder::bottomUp, fromBgra.data()));
        ASSERT_TRUE(convertRows(rgba.data(), w, 9, true, RowOrder::bottomUp, fromRgba.data()));
        EXPECT_EQ(fromBgra, fromRgba) << "w = " << w;
    }
}

TEST(BmpFile, HasTheHeadersOfAnUncompressedBottomUp24BitBitmap) {
    const int w = 5, h = 3;
    const auto bgra = test::makeBgraPicture(w, h);
    std::vector<uint8_t> file(*bmpFileSize(w, h));
    // The file header, the info header and three rows of 16 bytes: 102 bytes in all.
    ASSERT_EQ(file.size(), 14u + 40u + 3 * 16);
    ASSERT_TRUE(writeBmpFile(bgra.data(), w, h, false, file.data()));

    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(readU32(file, 2), file.size());
    EXPECT_EQ(readU32(file, 6), 0u);
    EXPECT_EQ(readU32(file, 10), 54u);
    const std::vector<uint32_t> info = {40, w, h};
    // The height is stored as a positive number, which in a BMP means that the bottom row comes
    // first.
    for (size_t i = 0; i < info.size(); ++i) EXPECT_EQ(readU32(file, 14 + 4 * i), info[i]);
    EXPECT_EQ(readU16(file, 26), 1);   // planes
    EXPECT_EQ(readU16(file, 28), 24);  // bits per pixel
    EXPECT_EQ(readU32(file, 30), 0u);  // uncompressed
    EXPECT_EQ(readU32(file, 34), 3u * 16);
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(readU32(file, at), 0u);
}

TEST(BmpFile, DecodesToThePictureWithAnIndependentReader) {
    for (const int w : {1, 5, 97}) {
        const int h = 11;
        // RGBA input, so the reader also proves that red and blue are swapped on the way into the
        // file.
        const auto rgba = test::toRgba(test::makeBgraPicture(w, h, 3));
        std::vector<uint8_t> file(*bmpFileSize(w, h));
        ASSERT_TRUE(writeBmpFile(rgba.data(), w, h, true, file.data()));

        QImage image;
        ASSERT_TRUE(image.loadFromData(file.data(), int(file.size()), "BMP"));
        ASSERT_EQ(image.size(), QSize(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                EXPECT_EQ(image.pixel(x, y), qRgb(p[0], p[1], p[2])) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace velto::host
