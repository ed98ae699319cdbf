/*
 * Generates repeatable pictures and turns encoded files back into tightly packed RGB, so that
 * tests can compare bytes. PNG is read through libpng's simplified API and JPEG through QImage.
 * Exact comparison uses expectedRgb, while maxDifference gives a measure for encodings that lose
 * detail.
 */
#include "test_pictures.h"

#include <png.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace velto::host::test {

std::vector<uint8_t> makeBgraPicture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    // The generator below is a xorshift, which can never leave state 0; the + 1 keeps seed 0 from
    // starting there.
    uint32_t state = seed * 2654435761u + 1;
    auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            // Bands are 7 rows high and repeat every 28: rows 0 to 6 are flat, 7 to 13 and 14 to
            // 20 are gradients, 21 to 27 are noise.
            const int band = (y / 7) % 4;  // flat, horizontal gradient, vertical gradient, noise
            const uint32_t r = random();
            // The casts wrap on purpose of range: x = 86 gives 258, stored as 2.
            p[0] = band == 0   ? 40
                   : band == 1 ? uint8_t(x * 3)
                   : band == 2 ? uint8_t(y)
                               : uint8_t(r);
            // Outside the flat band green follows blue plus 0 to 4, so even the gradients carry a
            // little noise.
            p[1] = band == 0 ? 200 : uint8_t(p[0] + (r >> 8) % 5);
            p[2] = band == 3 ? uint8_t(r >> 16) : uint8_t(255 - p[0]);
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<uint8_t> toRgba(std::span<const uint8_t> bgra) {
    std::vector<uint8_t> rgba(bgra.begin(), bgra.end());
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return rgba;
}

std::vector<uint8_t> expectedRgb(std::span<const uint8_t> bgra) {
    std::vector<uint8_t> rgb;
    rgb.reserve(bgra.size() / 4 * 3);
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    }
    return rgb;
}

std::optional<Decoded> decodePng(std::span<const uint8_t> file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    // Anything but plain 8-bit RGB is refused, so a file with alpha, grey or a palette fails even
    // if its colours would match.
    if (image.format != PNG_FORMAT_RGB) {
        png_image_free(&image);
        return std::nullopt;
    }
    Decoded decoded{int(image.width), int(image.height), {}};
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 means packed rows. libpng also records mere warnings in warning_or_error, and
    // these count as failure here.
    const bool ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) &&
                    image.warning_or_error == 0;
    png_image_free(&image);
    if (!ok) return std::nullopt;
    return decoded;
}

std::optional<Decoded> decodeJpeg(std::span<const uint8_t> file) {
    QImage image;
    if (!image.loadFromData(file.data(), int(file.size()), "JPEG")) return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGB888);
    Decoded decoded{image.width(), image.height(), {}};
    // QImage pads its lines to 4 bytes, so a 5 pixel row has 15 bytes of colour in a 16 byte line;
    // copying row by row drops the padding.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        decoded.rgb.insert(decoded.rgb.end(), line, line + size_t(image.width()) * 3);
    }
    return decoded;
}

// Only the common length is compared, and empty input gives 0, so callers must check the sizes
// themselves.
int maxDifference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

}  // namespace velto::host::test
