#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace velto::host::win32 {

// What the loopback recorder reads: the sound the computer plays, in packets of whole frames.
// Made, used and destroyed on the recording thread; destruction stops what was started.
class SoundSource {
public:
    // A packet's bytes, or null for a packet of silence of that many bytes.
    using Take = std::function<void(const uint8_t* data, size_t bytes)>;

    virtual ~SoundSource() = default;
    // Prepares the capture; false when there is nothing to record from.
    virtual bool open() = 0;
    // After open: the format record the samples come in, byte for byte, and its frame size.
    virtual std::string_view formatRecord() const = 0;
    virtual uint16_t blockAlign() const = 0;
    virtual bool start() = 0;
    // Called about every 10 ms while recording: hands every waiting packet to take. False when
    // the source failed; the recording then ends.
    virtual bool drain(const Take& take) = 0;
};

}  // namespace velto::host::win32
