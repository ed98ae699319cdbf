#include "png_row_filter.h"

#include "pixel_rows.h"

#include <algorithm>
#include <cstdlib>

namespace velto::host {

namespace {

constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kFilterUp = 2;

// perRow judges a row on every fourth pixel: nearly the same choices for a quarter of the work.
constexpr int kSampleStep = 4;

// Red is the byte offset of red in a source pixel: 0 for RGBA, 2 for BGRA.
template <int Red>
void subRow(const uint8_t* src, int w, uint8_t* out) {
    *out++ = kFilterSub;
    out[0] = src[Red];
    out[1] = src[1];
    out[2] = src[2 - Red];
    for (int x = 1; x < w; ++x) {
        const uint8_t* px = src + 4 * x;
        uint8_t* dst = out + 3 * x;
        dst[0] = uint8_t(px[Red] - px[Red - 4]);
        dst[1] = uint8_t(px[1] - px[-3]);
        dst[2] = uint8_t(px[2 - Red] - px[-2 - Red]);
    }
}

template <int Red>
void upRow(const uint8_t* src, const uint8_t* above, int w, uint8_t* out) {
    *out++ = kFilterUp;
    for (int x = 0; x < w; ++x) {
        const uint8_t* px = src + 4 * x;
        const uint8_t* up = above + 4 * x;
        uint8_t* dst = out + 3 * x;
        dst[0] = uint8_t(px[Red] - up[Red]);
        dst[1] = uint8_t(px[1] - up[1]);
        dst[2] = uint8_t(px[2 - Red] - up[2 - Red]);
    }
}

// Sum of the residuals as signed bytes, the usual estimate of how well a row compresses, taken
// against the pixel on the left (SUB) or above (UP). Channel order does not change the sum.
unsigned residualSum(const uint8_t* src, const uint8_t* above, int w) {
    unsigned sum = 0;
    for (int x = 1; x < w; x += kSampleStep) {
        const uint8_t* px = src + 4 * x;
        const uint8_t* ref = above != nullptr ? above + 4 * x : px - 4;
        for (int c = 0; c < 3; ++c) sum += unsigned(std::abs(int(int8_t(px[c] - ref[c]))));
    }
    return sum;
}

template <int Red>
void filterRow(const uint8_t* cur, const uint8_t* prev, int w, PngFilter filter, uint8_t* out) {
    // Above the first row PNG sees zeros, where UP would only copy the row.
    bool up = prev != nullptr && filter != PngFilter::sub;
    if (up && filter == PngFilter::perRow) {
        up = residualSum(cur, prev, w) < residualSum(cur, nullptr, w);
    }
    if (up) {
        upRow<Red>(cur, prev, w, out);
    } else {
        subRow<Red>(cur, w, out);
    }
}

template <int Red>
void alphaRow(const uint8_t* cur, const uint8_t* prev, int w, PngFilter filter, uint8_t* out) {
    bool up = prev != nullptr && filter != PngFilter::sub;
    if (up && filter == PngFilter::perRow) {
        up = residualSum(cur, prev, w) < residualSum(cur, nullptr, w);
    }
    *out++ = up ? kFilterUp : kFilterSub;
    uint8_t left[4] = {0, 0, 0, 0};
    for (int x = 0; x < w; ++x) {
        uint8_t here[4], above[4];
        straightPixel<Red>(cur + 4 * x, here);
        const uint8_t* ref = left;
        if (up) {
            straightPixel<Red>(prev + 4 * x, above);
            ref = above;
        }
        for (int c = 0; c < 4; ++c) out[4 * x + c] = uint8_t(here[c] - ref[c]);
        std::copy(here, here + 4, left);
    }
}

}  // namespace

void filterPngRowWithAlpha(const uint8_t* cur, const uint8_t* prev, int w, bool rgba,
                           PngFilter filter, uint8_t* out) {
    if (rgba) {
        alphaRow<0>(cur, prev, w, filter, out);
    } else {
        alphaRow<2>(cur, prev, w, filter, out);
    }
}

void filterPngRow(const uint8_t* cur, const uint8_t* prev, int w, bool rgba, PngFilter filter,
                  uint8_t* out) {
    if (rgba) {
        filterRow<0>(cur, prev, w, filter, out);
    } else {
        filterRow<2>(cur, prev, w, filter, out);
    }
}

}  // namespace velto::host
