#pragma once

#include "settings/shot_mode.h"

#include <QString>

#include <optional>

namespace velto {

// What a start of the program asked for, as the host hands it on (a command line, or a second
// start forwarded by the running copy).
struct LaunchRequest {
    enum class Kind { show, screenshot, record, open };
    Kind kind = Kind::show;
    // Screenshot only, for this capture; none: the settings' choice.
    std::optional<ShotMode> mode;
    // Screenshot only: the area last taken on the monitor under the pointer, without the overlay.
    bool lastArea = false;
    std::optional<int> delay;  // 0, 3, 5 or 10 seconds
    // Open only: the picture's absolute path.
    QString file;
};

}  // namespace velto
