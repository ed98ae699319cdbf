/*
 * Turns the facts about one window into four edges in a flat list, or adds nothing when the window
 * is filtered out.
 */
#include "window_list_filter.h"

namespace velto::host::win32 {
namespace {

constexpr uint32_t kLayered = 0x80000;
constexpr uint32_t kTransparent = 0x20;
constexpr int32_t kMinimumSide = 24;

}  // namespace

void addWindowEntry(const WindowFacts& window, const DesktopRect& monitor,
                    std::vector<int32_t>& entries) {
    if (window.isMainWindow || !window.visible || window.minimised || window.cloaked) return;
    // Both bits must be set: 0x80020 is skipped, 0x80000 alone is kept.
    if ((window.extendedStyle & (kLayered | kTransparent)) == (kLayered | kTransparent)) return;
    const DesktopRect bounds = window.frameBounds.value_or(window.windowRect);
    const DesktopRect shown = bounds.intersected(monitor);
    if (shown.w < kMinimumSide || shown.h < kMinimumSide) return;
    // For a monitor at x 1920, a part shown from 2000 with width 500 gives left 80 and right 580.
    const int64_t left = int64_t{shown.x} - monitor.x;
    const int64_t top = int64_t{shown.y} - monitor.y;
    entries.insert(entries.end(),
                   {int32_t(left), int32_t(top), int32_t(left + shown.w), int32_t(top + shown.h)});
}

}  // namespace velto::host::win32
