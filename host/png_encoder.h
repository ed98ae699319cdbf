#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "png_row_filter.h"

namespace velto::host {

// Which deflate implementation compresses the filtered rows.
enum class Deflater {
    zlib,        // zlib, in bands deflated in parallel and joined by sync flushes
    libdeflate,  // libdeflate over the whole picture at once: one thread compresses, faster and
                 // smaller than zlib at the same level; pictures above 1 GiB of rows use zlib
};

// Encoder settings. The defaults are the ones measured best for screenshots (bench/).
struct PngSettings {
    int level = 1;     // compression level
    bool rle = false;  // zlib's run-length strategy instead of the default (zlib only)
    PngFilter filter = PngFilter::sub;
    int threads = 0;  // 0: one per core, at most 4
    Deflater deflater = Deflater::libdeflate;
};

// Writes 32-bit pixels (w × h, rows from the top, B,G,R,A unless rgba, alpha premultiplied) as an
// 8-bit RGB PNG, or as RGBA with straight colour when any pixel is not opaque.
// With libdeflate the filtered rows are compressed in one piece into one IDAT chunk. With zlib
// the rows are cut into bands, one per thread (more beyond 1 GiB, so every IDAT chunk stays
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
    // Gives back the working buffers (and the pieces with them); the next encode makes new ones.
    void releaseBuffers();

private:
    struct Band;
    struct Job;
    struct Whole;

    int bandCount(int w, int h, bool alpha) const;
    bool prepare(const Job& job);
    void runBands(const Job& job);
    bool finish(const Job& job);
    bool encodeWhole(const Job& job);
    void writeHead(int w, int h, bool alpha);

    PngSettings _settings;
    std::vector<std::unique_ptr<Band>> _bands;
    std::unique_ptr<Whole> _whole;
    std::array<uint8_t, 33> _head{};
    std::vector<std::span<const uint8_t>> _pieces;
};

}  // namespace velto::host
