#pragma once

#include "recording_assembly.h"
#include "working_folder.h"

#include <optional>

namespace velto {

// The marker a recording leaves in its working folder while its segments carry a microphone
// track, so that a recording cut off by a crash is put together as it would have been.
inline constexpr char micMarker[] = "mic";

// What a recording cut off by a crash, a kill or a lost display left in its working folder: its
// segments in recording order, its system sound, its microphone marker, and the time of its
// first segment. None when the folder holds no recorded material.
std::optional<RecordingPieces> leftoverPieces(const WorkingFolder& folder);

}  // namespace velto
