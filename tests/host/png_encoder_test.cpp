/*
 * Checks the PNG encoder by round trip: a generated picture goes through encode, joined glues the
 * encoder's pieces into one file, and expectDecodesTo compares its decoded size and colours with
 * the source. An encoder is reused for several pictures in a row, so buffers left over from one
 * call are put to the test by the next. The remaining tests cover channel order and refused input.
 */
#include "host/png_encoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_pictures.h"

namespace velto::host {
namespace {

// Copies the pieces, so the result stays valid when the encoder is used again; the byte order test
// relies on this when it keeps fromBgra across a second encode.
std::vector<uint8_t> joined(const PngEncoder& encoder) {
    std::vector<uint8_t> file;
    for (const auto piece : encoder.pieces()) file.insert(file.end(), piece.begin(), piece.end());
    EXPECT_EQ(file.size(), encoder.size());
    return file;
}

// A failed ASSERT returns from this helper only, so the calling test goes on with its next
// picture.
void expectDecodesTo(const PngEncoder& encoder, const std::vector<uint8_t>& bgra, int w, int h) {
    const auto decoded = test::decodePng(joined(encoder));
    ASSERT_TRUE(decoded) << "not a valid PNG";
    EXPECT_EQ(decoded->w, w);
    EXPECT_EQ(decoded->h, h);
    EXPECT_TRUE(decoded->rgb == test::expectedRgb(bgra)) << "pixels differ";
}

struct Case {
    std::string name;
    PngSettings settings;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PngRoundTrip : public testing::TestWithParam<Case> {};

// Sizes: a single pixel, odd widths, and pictures large enough to be cut into several bands.
TEST_P(PngRoundTrip, DecodesBackToThePictureFromBothByteOrders) {
    PngEncoder encoder(GetParam().settings);
    for (const auto& [w, h] : {std::pair{1, 1}, {5, 3}, {333, 97}, {1100, 700}, {257, 4100}}) {
        const auto bgra = test::makeBgraPicture(w, h, uint32_t(w));
        ASSERT_TRUE(encoder.encode(bgra.data(), w, h, false));
        expectDecodesTo(encoder, bgra, w, h);
        // The RGBA vector is a temporary that is gone before joined reads the pieces, so the file
        // must not depend on the source pixels after encode returns.
        ASSERT_TRUE(encoder.encode(test::toRgba(bgra).data(), w, h, true));
        expectDecodesTo(encoder, bgra, w, h);
    }
}

// The last two cases leave out the deflater and take the default of PngSettings. Test names are
// built from Case::name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, PngRoundTrip,
    testing::Values(Case{"defaults", {}},
                    Case{"zlibBands", {1, false, PngFilter::perRow, 0, Deflater::zlib}},
                    Case{"zlibSub", {1, false, PngFilter::sub, 1, Deflater::zlib}},
                    Case{"zlibUp", {1, false, PngFilter::up, 1, Deflater::zlib}},
                    Case{"zlibPerRowRle", {1, true, PngFilter::perRow, 2, Deflater::zlib}},
                    Case{"zlibLevel6FourThreads", {6, false, PngFilter::perRow, 4, Deflater::zlib}},
                    Case{"libdeflateSubOneThread", {1, false, PngFilter::sub, 1}},
                    Case{"libdeflateLevel12", {12, false, PngFilter::up, 4}}),
    [](const auto& info) { return info.param.name; });

TEST(PngEncoder, RgbaAndBgraOfTheSamePictureGiveTheSameFile) {
    PngEncoder encoder;
    const auto bgra = test::makeBgraPicture(800, 900, 5);
    ASSERT_TRUE(encoder.encode(bgra.data(), 800, 900, false));
    const auto fromBgra = joined(encoder);
    ASSERT_TRUE(encoder.encode(test::toRgba(bgra).data(), 800, 900, true));
    EXPECT_TRUE(joined(encoder) == fromBgra);
}

TEST(PngEncoder, ReusedBuffersServeSmallerAndLargerPictures) {
    for (const Deflater deflater : {Deflater::zlib, Deflater::libdeflate}) {
        PngEncoder encoder({1, false, PngFilter::perRow, 2, deflater});
        // The order matters: 7 × 2 follows a large picture, so stale bytes would show, and 1500 ×
        // 1300 then needs more room than the first.
        for (const auto& [w, h] : {std::pair{1200, 1000}, {7, 2}, {1500, 1300}}) {
            const auto bgra = test::makeBgraPicture(w, h, 9);
            ASSERT_TRUE(encoder.encode(bgra.data(), w, h, false));
            expectDecodesTo(encoder, bgra, w, h);
        }
    }
}

TEST(PngEncoder, RefusesEmptyAndOversizedPicturesWithoutReadingThem) {
    PngEncoder encoder;
    // Only four bytes exist here, so an encoder that read pixels before checking the size would
    // run past them.
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(encoder.encode(nullptr, 1, 1, false));
    EXPECT_FALSE(encoder.encode(pixel, 0, 1, false));
    EXPECT_FALSE(encoder.encode(pixel, 1, 0, false));
    EXPECT_FALSE(encoder.encode(pixel, -1, 1, false));
    // One row of this width is beyond what one deflate call takes; nothing may be read.
    EXPECT_FALSE(encoder.encode(pixel, 400'000'000, 1, false));
    EXPECT_TRUE(encoder.pieces().empty());
}

}  // namespace
}  // namespace velto::host
