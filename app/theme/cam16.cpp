/*
 * Computes the CAM16 hue, chroma and lightness of a colour. makeStandard() derives the constants
 * of the viewing conditions once, and fromXyz() uses them to adapt and compress the cone
 * responses, then takes hue from the angle of the two opponent channels and lightness from the
 * achromatic signal relative to white.
 */
#include "cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::theme {

namespace {

constexpr Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

// Gives adaptedResponse() back the sign it drops, since std::pow() of a negative base with
// exponent 0.42 would be NaN.
double signum(double value) {
    return value < 0 ? -1.0 : (value == 0 ? 0.0 : 1.0);
}

double lerp(double start, double stop, double amount) {
    return (1.0 - amount) * start + amount * stop;
}

// XYZ to the CAM16 cone space.
Vec3 coneResponse(const Vec3& xyz) {
    const auto [x, y, z] = xyz;
    return {0.401288 * x + 0.650173 * y - 0.051461 * z, -0.250268 * x + 1.204414 * y + 0.045854 * z,
            -0.002079 * x + 0.048952 * y + 0.953127 * z};
}

// Post-adaptation non-linear compression of one cone channel.
double adaptedResponse(double discounted, double fl) {
    const double factor = std::pow(fl * std::abs(discounted) / 100.0, 0.42);
    return signum(discounted) * 400.0 * factor / (factor + 27.13);
}

ViewingConditions makeStandard() {
    // L* 50 is a Y of about 18.4, which makes this about 11.7.
    const double adaptingLuminance = (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;
    ViewingConditions vc;
    const double f = 0.8 + surround / 10.0;
    // With surround 2, f is 1.0, so the first branch gives c = 0.69; the second serves values of f
    // below 0.9.
    vc.c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    const double d = std::clamp(
        f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
    vc.nc = f;
    const Vec3 white = coneResponse(kWhitePointD65);
    // Full adaptation (d = 1) would scale the white to 100 in each cone channel, and d = 0 would
    // leave the channels alone. Here d is about 0.85.
    for (int i = 0; i < 3; ++i) vc.rgbD[i] = d * (100.0 / white[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.n = yFromLstar(backgroundLstar) / kWhitePointD65[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    Vec3 whiteA{};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * white[i] / 100.0, 0.42);
        whiteA[i] = 400.0 * factor / (factor + 27.13);
    }
    // These are the weights of p2 in fromXyz(), 40, 20 and 1 over 20. They must stay equal so that
    // the white itself gets ac / aw = 1 and therefore J = 100.
    vc.aw = (2.0 * whiteA[0] + whiteA[1] + 0.05 * whiteA[2]) * vc.nbb;
    return vc;
}

}  // namespace

const ViewingConditions& ViewingConditions::standard() {
    static const ViewingConditions conditions = makeStandard();
    return conditions;
}

Cam16 Cam16::fromXyz(const Vec3& xyz, const ViewingConditions& vc) {
    const Vec3 cone = coneResponse(xyz);
    const double rA = adaptedResponse(vc.rgbD[0] * cone[0], vc.fl);
    const double gA = adaptedResponse(vc.rgbD[1] * cone[1], vc.fl);
    const double bA = adaptedResponse(vc.rgbD[2] * cone[2], vc.fl);
    // Opponent channels: a is red-green, b yellow-blue.
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    Cam16 cam;
    // atan2 returns -180 to 180 degrees, so an angle of -90 becomes a hue of 270.
    cam.hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double ac = p2 * vc.nbb;
    cam.j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = cam.hue < 20.14 ? cam.hue + 360 : cam.hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
    // For black the responses are all zero; the added 0.305 then makes this 0 / 0.305 and not 0 /
    // 0.
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    // Chroma shrinks with lightness: at equal alpha, a J of 25 gives half the chroma of a J of
    // 100.
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    return cam;
}

// The alpha byte has no effect, because xyzFromArgb() reads only red, green and blue.
Cam16 Cam16::fromArgb(uint32_t argb) {
    return fromXyz(xyzFromArgb(argb), ViewingConditions::standard());
}

}  // namespace velto::theme
