/*
 * Translates the sound server's sample format and channel map into the terms of a WAV header.
 * recordableSamples comes first and gives the format to record in, with big-endian samples
 * replaced by little-endian ones; waveFormatFor then describes that format. The order matters
 * because the big-endian formats have no layout here. Formats that cannot be described give
 * nullopt, while a channel map that cannot be described only costs the speaker mask.
 */
#include "host/x11/pulse_wave_format.h"

#include <array>
#include <utility>

namespace velto::host {
namespace {

// containerBits is the space one sample takes up, validBits how many of those bits carry signal.
struct SampleLayout {
    WaveFormat::Encoding encoding;
    uint16_t containerBits;
    uint16_t validBits;
};

std::optional<SampleLayout> layoutOf(pa_sample_format_t format) {
    using E = WaveFormat::Encoding;
    switch (format) {
        case PA_SAMPLE_U8:
            return SampleLayout{E::Pcm, 8, 8};
        case PA_SAMPLE_ALAW:
            return SampleLayout{E::ALaw, 8, 8};
        case PA_SAMPLE_ULAW:
            return SampleLayout{E::MuLaw, 8, 8};
        case PA_SAMPLE_S16LE:
            return SampleLayout{E::Pcm, 16, 16};
        case PA_SAMPLE_S24LE:
            return SampleLayout{E::Pcm, 24, 24};
        case PA_SAMPLE_S24_32LE:
            return SampleLayout{E::Pcm, 32, 24};
        case PA_SAMPLE_S32LE:
            return SampleLayout{E::Pcm, 32, 32};
        case PA_SAMPLE_FLOAT32LE:
            return SampleLayout{E::IeeeFloat, 32, 32};
        default:
            return std::nullopt;
    }
}

// Only the byte order changes, so sample width and frame size stay the same. Other formats,
// little-endian or without a byte order, come back unchanged.
pa_sample_format_t littleEndianTwin(pa_sample_format_t format) {
    switch (format) {
        case PA_SAMPLE_S16BE:
            return PA_SAMPLE_S16LE;
        case PA_SAMPLE_S24BE:
            return PA_SAMPLE_S24LE;
        case PA_SAMPLE_S24_32BE:
            return PA_SAMPLE_S24_32LE;
        case PA_SAMPLE_S32BE:
            return PA_SAMPLE_S32LE;
        case PA_SAMPLE_FLOAT32BE:
            return PA_SAMPLE_FLOAT32LE;
        default:
            return format;
    }
}

// Speaker bits of the WAV channel mask, by Pulse position.
constexpr std::array<std::pair<pa_channel_position_t, uint32_t>, 19> kSpeakerBits{{
    {PA_CHANNEL_POSITION_MONO, 0x4},
    {PA_CHANNEL_POSITION_FRONT_LEFT, 0x1},
    {PA_CHANNEL_POSITION_FRONT_RIGHT, 0x2},
    {PA_CHANNEL_POSITION_FRONT_CENTER, 0x4},
    {PA_CHANNEL_POSITION_LFE, 0x8},
    {PA_CHANNEL_POSITION_REAR_LEFT, 0x10},
    {PA_CHANNEL_POSITION_REAR_RIGHT, 0x20},
    {PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, 0x40},
    {PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER, 0x80},
    {PA_CHANNEL_POSITION_REAR_CENTER, 0x100},
    {PA_CHANNEL_POSITION_SIDE_LEFT, 0x200},
    {PA_CHANNEL_POSITION_SIDE_RIGHT, 0x400},
    {PA_CHANNEL_POSITION_TOP_CENTER, 0x800},
    {PA_CHANNEL_POSITION_TOP_FRONT_LEFT, 0x1000},
    {PA_CHANNEL_POSITION_TOP_FRONT_CENTER, 0x2000},
    {PA_CHANNEL_POSITION_TOP_FRONT_RIGHT, 0x4000},
    {PA_CHANNEL_POSITION_TOP_REAR_LEFT, 0x8000},
    {PA_CHANNEL_POSITION_TOP_REAR_CENTER, 0x10000},
    {PA_CHANNEL_POSITION_TOP_REAR_RIGHT, 0x20000},
}};

// 0 means the position has no speaker bit, as with the auxiliary channels; channelMask then gives
// up on the whole map.
uint32_t speakerBit(pa_channel_position_t position) {
    for (const auto& [pulse, bit] : kSpeakerBits) {
        if (pulse == position) return bit;
    }
    return 0;
}

// A WAV mask can only say which speakers are present, with the channels in the order of their
// bits; any other map (auxiliary channels, repeats, another order) is stored as "unknown" (0).
uint32_t channelMask(const pa_channel_map& map) {
    uint32_t mask = 0;
    for (unsigned i = 0; i < map.channels; ++i) {
        const uint32_t bit = speakerBit(map.map[i]);
        // Each bit is a single power of two, so being greater than the mask means lying above
        // every bit set so far. Left, right, centre passes: 0x1, 0x2, then 0x4 against 0x3, giving
        // 0x7. Left, right, rear left, rear right, centre fails, since 0x4 is below 0x33. A
        // repeated speaker fails the same way.
        if (bit == 0 || bit <= mask) return 0;
        mask |= bit;
    }
    return mask;
}

}  // namespace

// Rate and channel count are kept; only the format may differ from the source's. An invalid spec
// is refused before anything is derived from it.
std::optional<pa_sample_spec> recordableSamples(const pa_sample_spec& source) {
    if (!pa_sample_spec_valid(&source)) return std::nullopt;
    pa_sample_spec samples = source;
    samples.format = littleEndianTwin(samples.format);
    return samples;
}

std::optional<WaveFormat> waveFormatFor(const pa_sample_spec& samples, const pa_channel_map& map) {
    const auto layout = layoutOf(samples.format);
    // A known format is not enough: the rate and channel count must be valid too, as both are
    // copied into the result.
    if (!layout || !pa_sample_spec_valid(&samples)) return std::nullopt;
    WaveFormat format;
    format.encoding = layout->encoding;
    format.channels = samples.channels;
    format.sampleRate = samples.rate;
    format.containerBits = layout->containerBits;
    format.validBits = layout->validBits;
    // The map is validated before channelMask uses its channel count to walk the array. A valid
    // map for another number of channels, say 2 against 6 in the samples, is ignored, and the mask
    // becomes 0 for "unknown" without failing the format.
    const bool mapFits = pa_channel_map_valid(&map) && map.channels == samples.channels;
    format.channelMask = mapFits ? channelMask(map) : 0;
    return format;
}

}  // namespace velto::host
