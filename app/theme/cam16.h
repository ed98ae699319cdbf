#pragma once

#include <cstdint>

#include "color_space.h"

// CAM16 colour appearance model: perceived hue, chroma and lightness of a colour seen under given
// viewing conditions.
namespace velto::theme {

struct ViewingConditions {
    double n = 0;    // background luminance relative to the white
    double aw = 0;   // achromatic response of the white
    double nbb = 0;  // brightness induction factor
    double ncb = 0;  // chromatic induction factor
    double c = 0;    // impact of the surround
    double nc = 0;   // chromatic surround factor
    Vec3 rgbD{};     // degree of adaptation per cone channel
    double fl = 0;   // luminance-level adaptation factor
    double z = 0;    // base exponent of lightness

    // D65 white, adapting luminance 200/pi * Y(L* 50) / 100, background L* 50, average surround,
    // illuminant not discounted: a screen in a dimly lit room.
    static const ViewingConditions& standard();
};

struct Cam16 {
    double hue = 0;  // degrees, [0, 360)
    double chroma = 0;
    double j = 0;  // lightness

    static Cam16 fromXyz(const Vec3& xyz, const ViewingConditions& conditions);
    static Cam16 fromArgb(uint32_t argb);
};

}  // namespace velto::theme
