#include "hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "cam16.h"
#include "color_space.h"

namespace velto::theme {

namespace {

using std::numbers::pi;

// Linear RGB to the CAM16 cone space, already scaled by the standard viewing conditions' degree
// of adaptation and luminance-level factor, so that only the compression remains.
constexpr double kScaledDiscountFromLinrgb[3][3] = {
    {0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
    {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
    {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076},
};

constexpr double kLinrgbFromScaledDiscount[3][3] = {
    {1373.2198709594231, -1100.4251190754821, -7.278681089101213},
    {-271.815969077903, 559.6580465940733, -32.46047482791194},
    {1.9622899599665666, -57.173814538844006, 308.7233197812385},
};

constexpr Vec3 kYFromLinrgb = {0.2126, 0.7152, 0.0722};

Vec3 multiply(const Vec3& row, const double (&matrix)[3][3]) {
    Vec3 out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = row[0] * matrix[i][0] + row[1] * matrix[i][1] + row[2] * matrix[i][2];
    }
    return out;
}

double signum(double value) {
    return value < 0 ? -1.0 : (value == 0 ? 0.0 : 1.0);
}

double sanitizeRadians(double angle) {
    return std::fmod(angle + pi * 8, pi * 2);
}

// True when, turning counter-clockwise from a, b comes before c.
bool areInCyclicOrder(double a, double b, double c) {
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

double chromaticAdaptation(double component) {
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
    const double adaptedAbs = std::abs(adapted);
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// CAM16 hue, in radians, of a linear RGB colour under the standard viewing conditions.
double hueOf(const Vec3& linrgb) {
    const Vec3 scaled = multiply(linrgb, kScaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// Where an 8-bit sRGB channel value changes: linear values of the half-way points n + 0.5.
const std::array<double, 255>& criticalPlanes() {
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> values{};
        for (int i = 0; i < 255; ++i) values[i] = linearized(i + 0.5);
        return values;
    }();
    return planes;
}

int criticalPlaneBelow(double x) {
    return static_cast<int>(std::floor(x - 0.5));
}
int criticalPlaneAbove(double x) {
    return static_cast<int>(std::ceil(x - 0.5));
}

// The point where the segment from `source` to `target` crosses `coordinate` on `axis`.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis) {
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    Vec3 out{};
    for (int i = 0; i < 3; ++i) out[i] = source[i] + (target[i] - source[i]) * t;
    return out;
}

bool isBounded(double x) {
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the 12 points where the plane of luminance y crosses an edge of the linear RGB
// cube, or nothing when the plane misses that edge.
std::optional<Vec3> nthVertex(double y, int n) {
    const auto [kR, kG, kB] = kYFromLinrgb;
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    Vec3 point{};
    if (n < 4) {
        point = {(y - coordA * kG - coordB * kB) / kR, coordA, coordB};
    } else if (n < 8) {
        point = {coordB, (y - coordB * kR - coordA * kB) / kG, coordA};
    } else {
        point = {coordA, coordB, (y - coordA * kR - coordB * kG) / kB};
    }
    if (!isBounded(point[n / 4])) return std::nullopt;
    return point;
}

// Two vertices of the constant-luminance polygon whose hues bracket the target hue.
std::pair<Vec3, Vec3> bisectToSegment(double y, double targetHue) {
    Vec3 left{};
    Vec3 right{};
    double leftHue = 0.0;
    double rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const std::optional<Vec3> mid = nthVertex(y, n);
        if (!mid) continue;
        const double midHue = hueOf(*mid);
        if (!initialized) {
            left = right = *mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = *mid;
                rightHue = midHue;
            } else {
                left = *mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

Vec3 midpoint(const Vec3& a, const Vec3& b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Narrows the segment along one axis, stepping only on critical planes so that the final
// colour is decided at 8-bit precision.
void bisectAxis(Vec3& left, double& leftHue, Vec3& right, double targetHue, int axis) {
    const double l = delinearizedExact(left[axis]);
    const double r = delinearizedExact(right[axis]);
    const bool rising = left[axis] < right[axis];
    int lPlane = rising ? criticalPlaneBelow(l) : criticalPlaneAbove(l);
    int rPlane = rising ? criticalPlaneAbove(r) : criticalPlaneBelow(r);
    for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
        const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
        const Vec3 mid = setCoordinate(left, criticalPlanes()[mPlane], right, axis);
        const double midHue = hueOf(mid);
        if (areInCyclicOrder(leftHue, targetHue, midHue)) {
            right = mid;
            rPlane = mPlane;
        } else {
            left = mid;
            leftHue = midHue;
            lPlane = mPlane;
        }
    }
}

// The gamut-edge colour of luminance y nearest in hue to the target: the most chromatic
// colour available when the requested chroma is out of gamut.
Vec3 bisectToLimit(double y, double targetHue) {
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] != right[axis]) bisectAxis(left, leftHue, right, targetHue, axis);
    }
    return midpoint(left, right);
}

// The hue-dependent terms of the CAM16 inverse, fixed while the solver iterates on lightness.
struct HueTerms {
    double p1;
    double sin;
    double cos;
};

HueTerms hueTerms(double hueRadians, const ViewingConditions& vc) {
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    return {eHue * (50000.0 / 13.0) * vc.nc * vc.ncb, std::sin(hueRadians), std::cos(hueRadians)};
}

// Inverse CAM16: the linear RGB colour of lightness j with the given chroma and hue.
Vec3 linrgbFromCam(double j, double chroma, const HueTerms& hue, const ViewingConditions& vc) {
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double jNormalized = j / 100.0;
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
    const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
    const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
    const double p2 = ac / vc.nbb;
    const double gamma =
        23.0 * (p2 + 0.305) * t / (23.0 * hue.p1 + 11 * t * hue.cos + 108.0 * t * hue.sin);
    const double a = gamma * hue.cos;
    const double b = gamma * hue.sin;
    const Vec3 scaled = {
        inverseChromaticAdaptation((460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0),
        inverseChromaticAdaptation((460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0),
        inverseChromaticAdaptation((460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0)};
    return multiply(scaled, kLinrgbFromScaledDiscount);
}

// Inverts CAM16 for the given hue and chroma, adjusting lightness J by Newton steps until the
// luminance matches y. Nothing when the colour falls outside the sRGB gamut.
std::optional<uint32_t> findResultByJ(double hueRadians, double chroma, double y) {
    const ViewingConditions& vc = ViewingConditions::standard();
    const HueTerms hue = hueTerms(hueRadians, vc);
    double j = std::sqrt(y) * 11.0;
    for (int round = 0; round < 5; ++round) {
        const Vec3 linrgb = linrgbFromCam(j, chroma, hue, vc);
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) return std::nullopt;
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0) return std::nullopt;
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) return std::nullopt;
            return argbFromLinrgb(linrgb);
        }
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return std::nullopt;
}

}  // namespace

Hct Hct::fromArgb(uint32_t argb) {
    const Cam16 cam = Cam16::fromArgb(argb);
    return {cam.hue, cam.chroma, lstarFromArgb(argb)};
}

uint32_t solve(double hue, double chroma, double tone) {
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180 * pi;
    const double y = yFromLstar(tone);
    if (const std::optional<uint32_t> exact = findResultByJ(hueRadians, chroma, y)) return *exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

}  // namespace velto::theme
