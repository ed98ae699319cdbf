/*
 * Finds which monitor a desktop point belongs to. The constructor settles once whether the server
 * can list monitors; after that each lookup asks the server again, so a changed monitor setup
 * shows at the next call. A lookup builds the list, picks an index by distance and area, and only
 * then asks for the scale of the chosen monitor by its name. The requests block until the server
 * answers, and a failed one falls back to a default value.
 */
#include "host/x11/monitor_locator.h"

#include <algorithm>
#include <cmath>

#include <xcb/randr.h>

#include "host/x11/xcb_display.h"

namespace velto::host {

namespace {

// Squared distance from a point to the nearest pixel of a rectangle; 0 inside.
int64_t distanceSquared(const DesktopRect& r, DesktopPoint p) {
    // The last column inside is right() - 1: with right() at 1920, x 1919 is at distance 0 and x
    // 1925 at distance 6.
    const int64_t dx = p.x < r.x ? int64_t{r.x} - p.x : std::max<int64_t>(0, p.x - (r.right() - 1));
    const int64_t dy =
        p.y < r.y ? int64_t{r.y} - p.y : std::max<int64_t>(0, p.y - (r.bottom() - 1));
    // Squares need 64 bits: 50000 pixels squared is 2.5 billion, beyond a signed 32-bit integer.
    return dx * dx + dy * dy;
}

int64_t area(const MonitorRect& m) {
    return int64_t{m.w} * m.h;
}

// Monitor list requires RandR 1.5.
bool hasMonitorList(xcb_connection_t* c) {
    // xcb caches this answer and owns it, so unlike the replies here it must not be freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present) return false;
    XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    // 1.4 fails, 1.5 passes by its minor number and 2.0 by its major one.
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

// Takes the cookie of a request already sent, so a caller can send many before waiting for the
// first. The name in the reply has no terminating zero, hence the explicit length. A failed
// request gives an empty name.
std::string atomName(xcb_connection_t* c, xcb_get_atom_name_cookie_t cookie) {
    XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       xcb_get_atom_name_name_length(reply.get()));
}

}  // namespace

size_t monitorIndexFor(std::span<const MonitorRect> monitors, DesktopPoint point) {
    size_t best = 0;
    for (size_t i = 1; i < monitors.size(); ++i) {
        const int64_t d = distanceSquared(monitors[i].rect(), point);
        const int64_t bestD = distanceSquared(monitors[best].rect(), point);
        // Area counts only between monitors that both contain the point: inside a 3840x2160
        // monitor and a 1920x2160 one within it, both distances are 0 and the smaller wins. Both
        // comparisons are strict, which keeps the earlier monitor on a tie.
        if (d < bestD || (d == 0 && bestD == 0 && area(monitors[i]) < area(monitors[best]))) {
            best = i;
        }
    }
    return best;
}

MonitorLocator::MonitorLocator(const XcbDisplay& display, ScaleLookup scale)
    : display_(display), scale_(std::move(scale)) {
    monitorList_ = display_.ok() && hasMonitorList(display_.connection());
}

std::vector<MonitorRect> MonitorLocator::monitors() const {
    if (!display_.ok()) return {};
    std::vector<MonitorRect> found = randrMonitors();
    // Reached without RandR 1.5, after a failed request, and when no listed monitor has a size.
    if (found.empty()) found.push_back(wholeScreen());
    return found;
}

std::vector<MonitorRect> MonitorLocator::randrMonitors() const {
    xcb_connection_t* c = display_.connection();
    if (!monitorList_) return {};
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, display_.root(), 1), nullptr));
    if (!reply) return {};
    std::vector<MonitorRect> found;
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        // Skipping comes before both push_backs, because found and names must stay index for index
        // in step.
        if (m.width == 0 || m.height == 0) continue;
        found.push_back({{}, m.x, m.y, m.width, m.height, 1.0});
        names.push_back(xcb_get_atom_name(c, m.name));
    }
    // The name requests all went out in the loop above, so collecting them here costs about one
    // round trip instead of one per monitor.
    for (size_t i = 0; i < found.size(); ++i) found[i].name = atomName(c, names[i]);
    return found;
}

MonitorRect MonitorLocator::wholeScreen() const {
    const xcb_screen_t* s = display_.screen();
    return {{}, 0, 0, s->width_in_pixels, s->height_in_pixels, 1.0};
}

DesktopPoint MonitorLocator::pointer() const {
    xcb_connection_t* c = display_.connection();
    if (!display_.ok()) return {};
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, display_.root()), nullptr));
    // On another X screen the coordinates mean nothing here.
    if (!reply || !reply->same_screen) return {};
    return {reply->root_x, reply->root_y};
}

MonitorRect MonitorLocator::monitorAt(DesktopPoint point) const {
    const std::vector<MonitorRect> all = monitors();
    // monitorIndexFor returns 0 even for an empty list, which would index past the end below.
    if (all.empty()) return {};
    MonitorRect chosen = all[monitorIndexFor(all, point)];
    chosen.scale = scaleOf(chosen.name);
    return chosen;
}

// A missing lookup, or an answer that is NaN, infinite, zero or negative, gives 1.0, so the scale
// is always finite and positive.
double MonitorLocator::scaleOf(const std::string& name) const {
    if (!scale_) return 1.0;
    const double s = scale_(name);
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

}  // namespace velto::host
