/*
 * Checks which server pixel formats layoutFor accepts and that copyOpaque turns both accepted
 * layouts into the same BGRA bytes with full alpha.
 */
#include "host/x11/pixel_layout.h"

#include <array>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

struct FormatCase {
    const char* what;
    ServerPixelFormat format;
    // Empty when the format must be refused.
    std::optional<PixelLayout> layout;
};

constexpr ServerPixelFormat kUsual{24, 32, 32, false, 0xff0000, 0xff00, 0xff};

// Changes a copy, so kUsual stays intact and a case differs from it only in what its lambda sets.
ServerPixelFormat with(auto change) {
    ServerPixelFormat f = kUsual;
    change(f);
    return f;
}

TEST(PixelLayoutTest, AcceptsOnlyFormatsThatBecomeBgra) {
    const std::array cases{
        FormatCase{"depth 24, LSB first", kUsual, PixelLayout::Bgrx},
        FormatCase{"depth 32", with([](auto& f) { f.depth = 32; }), PixelLayout::Bgrx},
        FormatCase{"MSB first", with([](auto& f) { f.msbFirst = true; }), PixelLayout::Xrgb},
        FormatCase{"depth 16", {16, 16, 32, false, 0xf800, 0x7e0, 0x1f}, std::nullopt},
        FormatCase{"depth 30", with([](auto& f) { f.depth = 30; }), std::nullopt},
        FormatCase{"24 bits per pixel", with([](auto& f) { f.bitsPerPixel = 24; }), std::nullopt},
        FormatCase{"rows padded to 64", with([](auto& f) { f.scanlinePad = 64; }), std::nullopt},
        FormatCase{"blue in the high byte", with([](auto& f) { std::swap(f.redMask, f.blueMask); }),
                   std::nullopt},
        FormatCase{"no visual found", with([](auto& f) { f.redMask = 0; }), std::nullopt},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(layoutFor(c.format), c.layout) << c.what;
}

TEST(PixelLayoutTest, CopiesIntoBgraWithOpaqueAlpha) {
    // Red 0x11, green 0x22, blue 0x33 with an undefined fourth byte, in both byte orders.
    const std::array<uint8_t, 8> lsb{0x33, 0x22, 0x11, 0x00, 0x33, 0x22, 0x11, 0x7f};
    const std::array<uint8_t, 8> msb{0x00, 0x11, 0x22, 0x33, 0x7f, 0x11, 0x22, 0x33};
    // The fourth source bytes, 0x00 and 0x7f, must both come out as 0xff, so a plain copy of the
    // lsb pixels would fail here.
    const std::array<uint8_t, 8> bgra{0x33, 0x22, 0x11, 0xff, 0x33, 0x22, 0x11, 0xff};
    std::array<uint8_t, 8> out{};
    copyOpaque(lsb.data(), out.data(), 2, PixelLayout::Bgrx);
    EXPECT_EQ(out, bgra);
    // Cleared because the first copy left the expected bytes here, and a second copy that wrote
    // nothing would otherwise pass.
    out = {};
    copyOpaque(msb.data(), out.data(), 2, PixelLayout::Xrgb);
    EXPECT_EQ(out, bgra);
}

}  // namespace
}  // namespace velto::host
