#pragma once

#include <QString>

namespace velto {

// The app's data folder "VELTO CAPTURE": settings, recording thumbnails and the recording
// working folder. APPDATA when set, else the XDG data home, else the temporary folder.
QString dataDir();

}  // namespace velto
