/*
 * Converts colours between 8-bit sRGB, linear RGB, XYZ and L*, without any state. Towards L*, the
 * channels are linearized, weighted into Y and passed through labF(); the way back runs through
 * labInvf() and delinearized(), which rounds to 8 bits and so loses precision.
 */
#include "color_space.h"

#include <algorithm>
#include <cmath>

namespace velto::theme {

namespace {

// sRGB primaries under D65, rows X, Y, Z.
constexpr double kSrgbToXyz[3][3] = {
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
};

// CIE L* break point and slope of the linear segment near black.
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

// Both branches meet at the break point: 216/24389 gives (8 + 16) / 116, which is also its cube
// root, 6/29.
double labF(double t) {
    return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16) / 116;
}

double labInvf(double ft) {
    const double ft3 = ft * ft * ft;
    return ft3 > kLabEpsilon ? ft3 : (116 * ft - 16) / kLabKappa;
}

}  // namespace

double linearized(double channel) {
    const double normalized = channel / 255.0;
    // In 8-bit terms the limit is about 10.3, so channels 0 to 10 take the linear segment and 11
    // upwards the power curve.
    if (normalized <= 0.040449936) return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double delinearizedExact(double linear) {
    const double normalized = linear / 100.0;
    const double encoded = normalized <= 0.0031308
                               ? normalized * 12.92
                               : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
}

int delinearized(double linear) {
    // The clamp absorbs values slightly outside the gamut: a linear 100.01 still gives 255 and a
    // small negative gives 0.
    return static_cast<int>(std::clamp(roundHalfUp(delinearizedExact(linear)), 0.0, 255.0));
}

uint32_t argbFromLinrgb(const Vec3& linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(uint32_t argb) {
    const double r = linearized(redOf(argb));
    const double g = linearized(greenOf(argb));
    const double b = linearized(blueOf(argb));
    Vec3 xyz{};
    for (int row = 0; row < 3; ++row) {
        xyz[row] = r * kSrgbToXyz[row][0] + g * kSrgbToXyz[row][1] + b * kSrgbToXyz[row][2];
    }
    return xyz;
}

double yFromLstar(double lstar) {
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromArgb(uint32_t argb) {
    return 116.0 * labF(xyzFromArgb(argb)[1] / 100.0) - 16.0;
}

uint32_t argbFromLstar(double lstar) {
    // One component is enough because the Y weights 0.2126, 0.7152 and 0.0722 add up to 1, so a
    // grey's Y equals its linear level.
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

double roundHalfUp(double value) {
    const double down = std::floor(value);
    // Ties go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
    return value - down >= 0.5 ? down + 1.0 : down;
}

double sanitizeDegrees(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and needs the added turn to become
    // 330.
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

}  // namespace velto::theme
