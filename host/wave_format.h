#pragma once

#include <cstdint>

#include <QByteArray>

namespace velto::host {

// The layout of interleaved little-endian sample frames, as a WAV format chunk describes it.
struct WaveFormat {
    // Sample encodings a WAV file names by the same tag in its sub-format GUID.
    enum class Encoding : uint16_t {
        Pcm = 0x0001,
        IeeeFloat = 0x0003,
        ALaw = 0x0006,
        MuLaw = 0x0007
    };

    Encoding encoding = Encoding::Pcm;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    // Bits each sample occupies in a frame (a multiple of 8) and how many of them carry the value.
    uint16_t containerBits = 0;
    uint16_t validBits = 0;
    // Speaker positions of the channels in frame order; 0 when they are not known.
    uint32_t channelMask = 0;

    // Bytes per frame.
    uint16_t blockAlign() const { return static_cast<uint16_t>(channels * (containerBits / 8)); }

    // The 40-byte WAVE_FORMAT_EXTENSIBLE record: the 18-byte base record with an extra size of 22,
    // then the valid bits, the channel mask and the sub-format GUID.
    QByteArray extensibleRecord() const;
};

}  // namespace velto::host
