/*
 * Tests monitor coverage with odd sizes rounded down: a 1367-pixel width needs only 1366.
 */
#include "ffmpeg_profile.h"

namespace velto {

bool coversMonitor(const SegmentSetup& s) {
    return s.area.x() == s.monitor.x() && s.area.y() == s.monitor.y() &&
           s.area.width() >= (s.monitor.width() & ~1) &&
           s.area.height() >= (s.monitor.height() & ~1);
}

}  // namespace velto
