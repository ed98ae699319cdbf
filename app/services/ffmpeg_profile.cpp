#include "ffmpeg_profile.h"

#include "linux_ffmpeg_profile.h"
#include "windows_ffmpeg_profile.h"

namespace velto {

bool coversMonitor(const SegmentSetup& s) {
    return s.area.x() == s.monitor.x() && s.area.y() == s.monitor.y() &&
           s.area.width() >= (s.monitor.width() & ~1) &&
           s.area.height() >= (s.monitor.height() & ~1);
}

std::shared_ptr<const FfmpegProfile> platformFfmpegProfile() {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsFfmpegProfile>();
#else
    return std::make_shared<LinuxFfmpegProfile>(qEnvironmentVariable("DISPLAY"));
#endif
}

}  // namespace velto
