#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velto::host {

// Writes 32-bit pixels (w × h, rows from the top, B,G,R,A unless rgba) as a 24-bit JPEG of
// quality 92, the rows handed to libjpeg-turbo as they are. The output buffer is kept between
// calls. Not re-entrant: one call at a time per encoder.
class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // False for an empty or too large picture, or when the library fails.
    bool encode(const uint8_t* pixels, int w, int h, bool rgba);

    // The file's bytes, valid until the next encode.
    std::span<const uint8_t> bytes() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace velto::host
