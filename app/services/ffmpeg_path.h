#pragma once

#include <QString>

namespace velto {

// The encoder to run: the executable in the folder "ffmpeg" beside the application when it is
// there, otherwise the bare name, which the system finds on the search path.
QString ffmpegPath();

// The same rule for a given application folder and executable name.
QString ffmpegPathIn(const QString& appDir, const QString& executableName);

}  // namespace velto
