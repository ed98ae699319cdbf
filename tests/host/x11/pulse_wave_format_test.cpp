/*
 * Checks how a PulseAudio sample spec and channel map become a WAV layout, and which spec is
 * recorded when the source's own cannot be stored. Two tables drive waveFormatFor: one varies the
 * sample format over a fixed stereo map, the other varies the map over fixed 16-bit samples. The
 * maps are built by mapOf. The tests work on plain values, so they need no PulseAudio server.
 */
#include "host/x11/pulse_wave_format.h"

#include <vector>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

using Encoding = WaveFormat::Encoding;

// pa_channel_map_init leaves a map with no channels, so both the count and the positions have to
// be filled in here. The positions must fit the map's fixed array of PA_CHANNELS_MAX entries.
pa_channel_map mapOf(std::vector<pa_channel_position_t> positions) {
    pa_channel_map map;
    pa_channel_map_init(&map);
    map.channels = uint8_t(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) map.map[i] = positions[i];
    return map;
}

// containerBits is the space a sample takes up and validBits the part of it that carries sound;
// they differ just for PA_SAMPLE_S24_32LE, which keeps 24 bits in 32.
struct SampleCase {
    pa_sample_format_t format;
    Encoding encoding;
    uint16_t containerBits;
    uint16_t validBits;
};

class PulseSampleFormatTest : public testing::TestWithParam<SampleCase> {};

TEST_P(PulseSampleFormatTest, MapsToTheWavLayoutOfTheSameBytes) {
    const SampleCase& c = GetParam();
    const pa_sample_spec samples{c.format, 48000, 2};
    const auto format = waveFormatFor(
        samples, mapOf({PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT}));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->encoding, c.encoding);
    EXPECT_EQ(format->containerBits, c.containerBits);
    EXPECT_EQ(format->validBits, c.validBits);
    // Ties the layout to PulseAudio's own frame size, so recorded bytes can be stored unconverted:
    // stereo S24_32LE must give 2 * 4 = 8 bytes, not the 6 that its valid bits would suggest.
    EXPECT_EQ(format->blockAlign(), pa_frame_size(&samples));
    EXPECT_EQ(format->sampleRate, 48000u);
    EXPECT_EQ(format->channels, 2u);
}

INSTANTIATE_TEST_SUITE_P(Formats, PulseSampleFormatTest,
                         testing::Values(SampleCase{PA_SAMPLE_U8, Encoding::Pcm, 8, 8},
                                         SampleCase{PA_SAMPLE_ALAW, Encoding::ALaw, 8, 8},
                                         SampleCase{PA_SAMPLE_ULAW, Encoding::MuLaw, 8, 8},
                                         SampleCase{PA_SAMPLE_S16LE, Encoding::Pcm, 16, 16},
                                         SampleCase{PA_SAMPLE_S24LE, Encoding::Pcm, 24, 24},
                                         SampleCase{PA_SAMPLE_S24_32LE, Encoding::Pcm, 32, 24},
                                         SampleCase{PA_SAMPLE_S32LE, Encoding::Pcm, 32, 32},
                                         SampleCase{PA_SAMPLE_FLOAT32LE, Encoding::IeeeFloat, 32,
                                                    32}));

// waveFormatFor refuses big-endian samples, so recordableSamples has to pick a format of the same
// kind that it accepts. Rate and channel count must survive the swap.
TEST(PulseWaveFormatTest, BigEndianSourcesAreRecordedInTheirLittleEndianTwin) {
    const pa_sample_spec bigEndian{PA_SAMPLE_FLOAT32BE, 44100, 2};
    EXPECT_FALSE(waveFormatFor(
        bigEndian, mapOf({PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT})));
    const auto samples = recordableSamples(bigEndian);
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->format, PA_SAMPLE_FLOAT32LE);
    EXPECT_EQ(samples->rate, 44100u);
    EXPECT_EQ(samples->channels, 2u);

    // A little-endian spec comes back unchanged, while a rate of 0 makes the spec invalid and
    // yields no value.
    const pa_sample_spec native{PA_SAMPLE_S16LE, 44100, 2};
    EXPECT_EQ(recordableSamples(native)->format, PA_SAMPLE_S16LE);
    EXPECT_FALSE(recordableSamples(pa_sample_spec{PA_SAMPLE_S16LE, 0, 2}));
}

// The mask has one bit per speaker: front left 0x1, front right 0x2, centre 0x4, LFE 0x8, rear
// left 0x10, rear right 0x20. The 5.1 case adds up to 0x3F.
struct MaskCase {
    const char* name;
    std::vector<pa_channel_position_t> positions;
    uint32_t mask;
};

class PulseChannelMaskTest : public testing::TestWithParam<MaskCase> {};

// A WAV file stores its channels in ascending order of the mask bits. Swapped, repeated or
// auxiliary positions cannot be expressed that way, so a format is still returned but its mask is
// 0.
TEST_P(PulseChannelMaskTest, NamesTheSpeakersOnlyWhenTheOrderAllowsIt) {
    const MaskCase& c = GetParam();
    const pa_sample_spec samples{PA_SAMPLE_S16LE, 44100, uint8_t(c.positions.size())};
    const auto format = waveFormatFor(samples, mapOf(c.positions));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->channelMask, c.mask);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, PulseChannelMaskTest,
    testing::Values(
        MaskCase{"mono", {PA_CHANNEL_POSITION_MONO}, 0x4},
        MaskCase{"stereo", {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT}, 0x3},
        MaskCase{"surround_5_1",
                 {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
                  PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,
                  PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT},
                 0x3F},
        MaskCase{"swapped", {PA_CHANNEL_POSITION_FRONT_RIGHT, PA_CHANNEL_POSITION_FRONT_LEFT}, 0},
        MaskCase{"repeated", {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_LEFT}, 0},
        MaskCase{"auxiliary", {PA_CHANNEL_POSITION_AUX0, PA_CHANNEL_POSITION_AUX1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto::host
