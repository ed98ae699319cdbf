#pragma once

#include "sound_source.h"

#include <memory>

namespace velto::host::win32 {

// The mix of the default playback device, through Core Audio's loopback capture in shared mode,
// in the format the audio engine mixes in. A second stream plays silence on the same device while
// recording, so that the loopback stream delivers packets when nothing else plays. COM must be
// initialised on the calling thread.
std::unique_ptr<SoundSource> makeCoreAudioSource();

}  // namespace velto::host::win32
