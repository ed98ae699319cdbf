#pragma once

#include <array>
#include <cstdint>

// Conversions between 8-bit sRGB (ARGB 0xAARRGGBB), linear RGB, CIE XYZ and CIE L*.
// Linear RGB and XYZ are on a 0..100 scale (Y = 100 is white), as CAM16 expects.
namespace velto::theme {

using Vec3 = std::array<double, 3>;

constexpr uint32_t argbFromRgb(int red, int green, int blue) {
    return 0xFF000000u | (static_cast<uint32_t>(red & 0xFF) << 16) |
           (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}
constexpr int redOf(uint32_t argb) {
    return static_cast<int>((argb >> 16) & 0xFF);
}
constexpr int greenOf(uint32_t argb) {
    return static_cast<int>((argb >> 8) & 0xFF);
}
constexpr int blueOf(uint32_t argb) {
    return static_cast<int>(argb & 0xFF);
}

// 8-bit sRGB channel (0..255, fractions allowed) to linear 0..100.
double linearized(double channel);
// Linear 0..100 to an sRGB channel on the 0..255 scale, neither rounded nor clamped.
double delinearizedExact(double linear);
// Linear 0..100 to an 8-bit sRGB channel, rounded half up and clamped.
int delinearized(double linear);

uint32_t argbFromLinrgb(const Vec3& linrgb);
Vec3 xyzFromArgb(uint32_t argb);

double yFromLstar(double lstar);
double lstarFromArgb(uint32_t argb);
// The grey whose L* is nearest to `lstar`.
uint32_t argbFromLstar(double lstar);

// Half-up rounding as the reference colour library does it (not banker's, not away-from-zero).
double roundHalfUp(double value);
// Degrees into [0, 360).
double sanitizeDegrees(double degrees);

}  // namespace velto::theme
