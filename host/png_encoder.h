#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "png_row_filter.h"

namespace velto::host {

// Encoder settings. The defaults are the ones measured best for screenshots (bench/).
struct PngSettings {
    int level = 1;     // zlib compression level
    bool rle = false;  // zlib's run-length strategy instead of the default
    PngFilter filter = PngFilter::perRow;
    int threads = 0;  // 0: one per core, at most 4
};

// Writes 32-bit pixels (w × h, rows from the top, B,G,R,A unless rgba) as an 8-bit RGB PNG.
// The rows are cut into bands, one per thread (more beyond 1 GiB, so every IDAT chunk stays
// legal). Each band is deflated on its own thread without the previous band as dictionary, ends
// on a byte boundary and becomes one IDAT chunk; together they form one zlib stream whose
// checksum is combined from the bands' checksums.
// Buffers are kept between calls. Not re-entrant: one call at a time per encoder.
class PngEncoder {
public:
    explicit PngEncoder(PngSettings settings = {});
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // False for an empty or too large picture, or when memory runs out.
    bool encode(const uint8_t* pixels, int w, int h, bool rgba);

    // The file's bytes in order, valid until the next encode.
    const std::vector<std::span<const uint8_t>>& pieces() const { return _pieces; }
    size_t size() const;

private:
    struct Band;
    struct Job;

    int bandCount(int w, int h) const;
    bool prepare(const Job& job);
    void runBands(const Job& job);
    bool finish(const Job& job);
    void writeHead(int w, int h);

    PngSettings _settings;
    std::vector<std::unique_ptr<Band>> _bands;
    std::array<uint8_t, 33> _head{};
    std::vector<std::span<const uint8_t>> _pieces;
};

}  // namespace velto::host
