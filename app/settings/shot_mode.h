#pragma once

namespace velto {

// How a screenshot area is chosen; stored by name in the settings file.
enum class ShotMode { rect, window, full };

}  // namespace velto
