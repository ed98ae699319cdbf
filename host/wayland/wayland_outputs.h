#pragma once

#include "host/desktop_rect.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_display;

namespace velto::host {

// One output of the compositor: its rectangle in the compositor's logical coordinates (what
// XWayland's monitors use) and its pixel scale.
struct WaylandOutput {
    std::string name;
    DesktopRect logical;
    int32_t scale = 1;
};

// A connection of the host's own to the Wayland compositor, beside the window's XWayland one: the
// outputs' layout and, where the compositor offers wlr-screencopy (wlroots desktops), pictures of
// an output taken directly. Blocking calls with a time limit, on the caller's thread.
class WaylandOutputs {
public:
    // `displayName` null means $WAYLAND_DISPLAY. Null when no compositor answers.
    static std::unique_ptr<WaylandOutputs> connect(const char* displayName = nullptr);
    ~WaylandOutputs();
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    const std::vector<WaylandOutput>& outputs() const;
    bool canCopyScreen() const;
    // The output's pixels as the compositor shows them, at its own scale, in
    // QImage::Format_RGB32 (B G R A bytes, A = 255); none when the copy fails or takes too long.
    std::optional<QImage> copyOutput(size_t index);

    struct State;

private:
    explicit WaylandOutputs(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace velto::host
