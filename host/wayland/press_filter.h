#pragma once

#include <chrono>
#include <cstdint>
#include <map>

namespace velto::host {

// One key press may reach the program twice on Wayland: through XWayland's key grab while one of
// its windows has the focus, and through the desktop's global shortcut. The second report of the
// same hotkey within a short time is the same press.
class PressFilter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds window{300};

    // True when this report is a press of its own.
    bool accept(int32_t id, Clock::time_point now) {
        const auto it = last_.find(id);
        if (it != last_.end() && now - it->second < window) return false;
        last_[id] = now;
        return true;
    }

private:
    std::map<int32_t, Clock::time_point> last_;
};

}  // namespace velto::host
