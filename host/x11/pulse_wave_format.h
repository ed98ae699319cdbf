#pragma once

#include <optional>

#include <pulse/channelmap.h>
#include <pulse/sample.h>

#include "host/wave_format.h"

namespace velto::host {

// The sample format to record a source in so that its frames can be stored in a WAV file as they
// come: the source's own, or for a big-endian one its little-endian twin (the server then only
// swaps bytes; every sample keeps its value). Empty for an invalid one.
std::optional<pa_sample_spec> recordableSamples(const pa_sample_spec& source);

// The WAV layout of frames in a little-endian sample format with the channels in map order. Empty
// for a big-endian or invalid one.
std::optional<WaveFormat> waveFormatFor(const pa_sample_spec& samples, const pa_channel_map& map);

}  // namespace velto::host
