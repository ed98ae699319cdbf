/*
 * Checks that SharedPng hands out the same encoded file for an equal picture and a new one when
 * pixels, shape or channel order differ. Sharing is observed through the data pointer of the
 * returned QByteArray, not through its content. The other tests follow the lifetime of the pixel
 * owner and the empty result for unusable pictures.
 */
#include "host/shared_png.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/test_pictures.h"

namespace velto::host {
namespace {

// This QByteArray constructor copies the pixels, so the picture does not depend on the vector.
Picture pictureOf(const std::vector<uint8_t>& pixels, int w, int h, bool rgba = false) {
    const QByteArray bytes(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size()));
    return {channel::Bytes(bytes), w, h, rgba};
}

// Only a view: the array must outlive the span.
std::span<const uint8_t> asBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

TEST(SharedPng, EncodesOncePerPictureAndAgainForAnyOther) {
    const int w = 300, h = 170;
    const auto a = test::makeBgraPicture(w, h, 1);
    const auto b = test::makeBgraPicture(w, h, 2);
    struct Case {
        const char* what;
        Picture second;
        bool shared;
    };
    // Each message brings its own copy of the pixels, so equal content counts, not the buffer.
    const Case cases[] = {{"same pixels in another buffer", pictureOf(a, w, h), true},
                          {"same bytes read as RGBA", pictureOf(a, w, h, true), false},
                          {"other pixels", pictureOf(b, w, h), false},
                          {"other shape", pictureOf(a, h, w), false}};
    // A fresh SharedPng for each case makes a the one picture it has seen before the second
    // request.
    for (const Case& c : cases) {
        SharedPng png;
        const QByteArray first = png.png(pictureOf(a, w, h)).result();
        const QByteArray second = png.png(c.second).result();
        ASSERT_FALSE(first.isEmpty());
        // Equal pointers prove sharing because first is still held, so its address cannot have
        // been reused for a new file.
        EXPECT_EQ(first.constData() == second.constData(), c.shared) << c.what;
        const auto decoded = test::decodePng(asBytes(second));
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(decoded->w, c.second.w) << c.what;
    }
}

// Equal screenshots in a row share one file, but only the newest frame stays alive with it.
TEST(SharedPng, AnEqualPictureLetsTheEarlierFrameGo) {
    const int w = 40, h = 30;
    const auto a = test::makeBgraPicture(w, h, 4);
    SharedPng png;
    std::weak_ptr<const void> earlier;
    QByteArray first;
    {
        // Once this block ends the test holds no strong reference to the frame, so whether earlier
        // has expired tells whether SharedPng still keeps it.
        auto frame = std::make_shared<const std::vector<uint8_t>>(a);
        earlier = frame;
        first = png.png({channel::Bytes::external(frame->data(), qsizetype(frame->size()), frame),
                         w, h})
                    .result();
    }
    EXPECT_FALSE(earlier.expired());
    EXPECT_EQ(png.png(pictureOf(a, w, h)).result().constData(), first.constData());
    EXPECT_TRUE(earlier.expired());
}

TEST(SharedPng, APictureWithoutItsPixelsGivesNoFile) {
    const auto a = test::makeBgraPicture(20, 10, 3);
    SharedPng png;
    // 20 × 11 pixels need 880 bytes but the buffer has 800. The valid request at the end shows
    // that refusals do not spoil later calls.
    EXPECT_TRUE(png.png(pictureOf(a, 20, 11)).result().isEmpty());
    EXPECT_TRUE(png.png(pictureOf(a, 0, 10)).result().isEmpty());
    EXPECT_TRUE(png.png({}).result().isEmpty());
    EXPECT_FALSE(png.png(pictureOf(a, 20, 10)).result().isEmpty());
}

}  // namespace
}  // namespace velto::host
