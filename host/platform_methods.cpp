/*
 * Connects the channel to the platform: handlers registered on the bridge unpack and check the
 * arguments, call the platform and shape its answer into a channel value. Operations that answer
 * later get a Completion's callback, and the handler waits for it before replying. In the other
 * direction, hotkeys and system-side events are passed on as notifications. The window handlers
 * also tell a listener when a hide or cover flow begins and ends. Handlers and callbacks hold
 * plain references, so bridge and platform must both exist whenever one of them runs.
 */
#include "platform_methods.h"

#include "completion.h"
#include "native_bridge.h"
#include "platform.h"

#include <QCoroFuture>

#include <cstdint>
#include <limits>
#include <optional>

namespace velto::host {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// Held as 64-bit values so that edge sums can be compared with them before anything is narrowed.
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();

bool inInt32(int64_t v) {
    return v >= int32Min && v <= int32Max;
}

// A rectangle to cover: a positive size whose far edges stay inside the 32-bit range.
std::optional<DesktopRect> coverRect(const CallArgs& args) {
    const DesktopRect r{args.integer("x"), args.integer("y"), args.integer("w"), args.integer("h")};
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    // The sums are widened first because signed 32-bit overflow is undefined. With x = 2147483000
    // and w = 1000 the far edge is 2147484000, above 2147483647, so the rectangle is refused.
    if (!inInt32(int64_t(r.x) + r.w) || !inInt32(int64_t(r.y) + r.h)) return std::nullopt;
    return r;
}

// The area of a ring and its thickness: a ring with t <= 0 or a negative size draws nothing, and
// the ring's outer edges must stay inside the 32-bit range.
std::optional<std::pair<DesktopRect, int32_t>> frameArea(const CallArgs& args) {
    const DesktopRect r{args.integer("x"), args.integer("y"), args.integer("w"), args.integer("h")};
    const int32_t t = args.integer("t", 3);
    // A width or height of 0 is accepted here, unlike in coverRect, because the ring lies outside
    // the area and still has something to draw.
    if (t <= 0 || r.w < 0 || r.h < 0) return std::nullopt;
    // The ring widens the area by t on each side: x = 0, w = 100 and t = 3 give outer edges at -3
    // and 103.
    if (!inInt32(int64_t(r.x) - t) || !inInt32(int64_t(r.y) - t) ||
        !inInt32(int64_t(r.x) + r.w + t) || !inInt32(int64_t(r.y) + r.h + t))
        return std::nullopt;
    return std::pair{r, t};
}

PixelView viewOf(const channel::Bytes& bytes) {
    // The pointer is taken from the heap-held object and not from the parameter, so it stays valid
    // for as long as a holder of the view keeps the owner.
    auto owner = std::make_shared<const channel::Bytes>(bytes);
    return {owner->data(), size_t(owner->size()), owner};
}

channel::Bytes bytesOf(const PixelView& view) {
    // A default ScreenGrab has no data, so its pixels become empty bytes here.
    if (!view.data || view.size == 0) return {};
    // The keep-alive travels with the bytes, so the pixels are not released while the reply still
    // refers to them.
    return channel::Bytes::external(view.data, qsizetype(view.size), view.keepAlive);
}

// The picture of a picture call, when w and h are positive and the pixels hold w × h × 4 bytes.
std::optional<PictureData> pictureOf(const CallArgs& args) {
    const auto pixels = args.bytes("pixels");
    const int32_t w = args.integer("w");
    const int32_t h = args.integer("h");
    if (!pixels || w <= 0 || h <= 0) return std::nullopt;
    // Dividing rounds down, so a partial last row does not count: for 5 × 5, 100 bytes give 25
    // pixels and 5 rows and pass, while 99 bytes give 24 pixels and 4 rows and fail. Surplus bytes
    // are accepted.
    if (uint64_t(pixels->size()) / 4 / uint64_t(w) < uint64_t(h)) return std::nullopt;
    return PictureData{viewOf(*pixels), w, h, args.boolean("rgba", false)};
}

// Items that are not integers make their triple fail; trailing values are ignored.
struct HotkeyRequest {
    // Only the complete triples, in their original order; this is what the platform is asked to
    // register.
    std::vector<HotkeyBinding> valid;
    // One entry per triple, complete or not, so the reply can be lined up with the request.
    std::vector<bool> complete;
};

HotkeyRequest hotkeysOf(const CallArgs& args) {
    // Missing keys count as an empty list. The platform is still called with it, which drops the
    // hotkeys registered before.
    const auto keys = args.integers("keys").value_or(std::vector<std::optional<int32_t>>{});
    HotkeyRequest request;
    for (size_t i = 0; i + 3 <= keys.size(); i += 3) {
        // This tests whether each item is present, not its value, so a modifier value of 0 is
        // valid.
        const bool ok = keys[i] && keys[i + 1] && keys[i + 2];
        request.complete.push_back(ok);
        if (ok) request.valid.push_back({*keys[i], *keys[i + 1], *keys[i + 2]});
    }
    return request;
}

// Spreads the platform's results back over all requested triples. For complete = {true, false,
// true} and registered = {false, true} the reply is false, false, true: the incomplete triple
// takes no result, and the third gets the second one.
Value hotkeysReply(const HotkeyRequest& request, const std::vector<bool>& registered) {
    List reply;
    size_t next = 0;
    for (bool ok : request.complete) {
        // The bound makes a hotkey count as failed when the platform returns fewer results than it
        // was given.
        const bool done = ok && next < registered.size() && registered[next];
        if (ok) ++next;
        reply.emplace_back(done);
    }
    return reply;
}

// Replies are built outside the coroutine bodies: GCC 12 destroys braced-list temporaries inside
// coroutines twice.
Value monitorReply(const MonitorInfo& m) {
    return Map{
        {"x", m.rect.x}, {"y", m.rect.y}, {"w", m.rect.w}, {"h", m.rect.h}, {"scale", m.scale}};
}

Value captureReply(const ScreenGrab& g) {
    List windows;
    windows.reserve(g.windows.size());
    for (int32_t v : g.windows) windows.emplace_back(v);
    const MonitorInfo& m = g.monitor;
    Map reply{{"x", m.rect.x},
              {"y", m.rect.y},
              {"w", m.rect.w},
              {"h", m.rect.h},
              {"scale", m.scale},
              {"cx", g.cx},
              {"cy", g.cy},
              {"pixels", bytesOf(g.pixels)},
              {"windows", std::move(windows)}};
    // The key is sent only in this case; its absence means the windows were really listed.
    if (!g.windowsListed) reply.emplace("noWindowList", true);
    return reply;
}

// A grab that never came (its platform went first) answers as an empty one.
Value captureReply(const std::optional<ScreenGrab>& g) {
    return captureReply(g ? *g : ScreenGrab());
}

Value foldersReply(const UserFolders& f) {
    return Map{{"pictures", QString::fromStdString(f.pictures)},
               {"videos", QString::fromStdString(f.videos)}};
}

using FlowListener = std::function<void(bool inFlow)>;

// Each handler captures its own copy of the listener, because the reference passed in ends with
// the registration while the handlers stay in the bridge.
void addWindowMethods(NativeBridge& bridge, Platform& platform, const FlowListener& inFlow) {
    bridge.addMethod("hide", [&platform, inFlow](const CallArgs& args) -> QCoro::Task<Value> {
        inFlow(true);
        // The hint goes out before the hide, so a backend can use the time of hiding and grabbing
        // to prepare the cover.
        if (args.boolean("cover", false)) platform.expectCover();
        Completion<bool> hidden;
        platform.hide(hidden.callback());
        QFuture<void> finished = hidden.finished();
        co_await finished;
        // True means the screen needs no time to settle. If no answer came the result is false,
        // the choice that makes the caller wait.
        co_return hidden.value().value_or(false);
    });
    bridge.addMethod("cover", [&platform, inFlow](const CallArgs& args) -> QCoro::Task<Value> {
        inFlow(true);
        // A refused rectangle leaves the window as it is; the reply is null either way.
        if (const auto rect = coverRect(args))
            platform.cover(*rect, args.boolean("activate", true));
        co_return Value();
    });
    bridge.addMethod("uncover", [&platform, inFlow](const CallArgs& args) -> QCoro::Task<Value> {
        platform.uncover(args.boolean("show", true));
        // The flow is reported over only after uncover has returned, so the listener does not hear
        // of its end while the window is still the cover.
        inFlow(false);
        co_return Value();
    });
    bridge.addMethod("exclude", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        co_return platform.exclude(args.boolean("on", false));
    });
    bridge.addMethod("frame", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        // A refused area is treated like show = false, so it also removes a ring shown earlier.
        const auto area = args.boolean("show", false) ? frameArea(args) : std::nullopt;
        if (area)
            platform.showFrame(area->first, area->second);
        else
            platform.hideFrame();
        co_return Value();
    });
    bridge.addMethod("foreground", [&platform](const CallArgs&) -> QCoro::Task<Value> {
        platform.foreground();
        co_return Value();
    });
    bridge.addMethod("hotkeys", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        const HotkeyRequest request = hotkeysOf(args);
        const std::vector<bool> registered = platform.setHotkeys(request.valid);
        co_return hotkeysReply(request, registered);
    });
}

void addScreenMethods(NativeBridge& bridge, Platform& platform) {
    bridge.addMethod("capture", [&platform](const CallArgs&) -> QCoro::Task<Value> {
        Completion<ScreenGrab> grabbed;
        // The default captureLater runs the callback before it returns, so the result may already
        // be there when the wait begins. The Completion is a local of the coroutine and lasts
        // across the suspension.
        platform.captureLater(grabbed.callback());
        QFuture<void> finished = grabbed.finished();
        co_await finished;
        co_return captureReply(grabbed.value());
    });
    bridge.addMethod("cursorMonitor", [&platform](const CallArgs&) -> QCoro::Task<Value> {
        co_return monitorReply(platform.cursorMonitor());
    });
    bridge.addMethod("outputIndex", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        co_return platform.outputIndex(args.integer("x"), args.integer("y"));
    });
}

void addFileMethods(NativeBridge& bridge, Platform& platform) {
    bridge.addMethod("copyImage", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        const auto picture = pictureOf(args);
        // The platform relies on positive sizes and enough bytes, so a picture that failed the
        // check stops here and answers false.
        const bool copied = picture && platform.copyImage(*picture);
        co_return copied;
    });
    bridge.addMethod("saveImage", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        const auto picture = pictureOf(args);
        const std::string path = args.string("path").toStdString();
        // Refused before the platform is asked, so there is no callback to wait for.
        if (!picture || path.empty()) co_return false;
        Completion<bool> saved;
        platform.saveImage(*picture, path, args.boolean("jpg", false), saved.callback());
        QFuture<void> finished = saved.finished();
        co_await finished;
        co_return saved.value().value_or(false);
    });
    bridge.addMethod("folders", [&platform](const CallArgs&) -> QCoro::Task<Value> {
        co_return foldersReply(platform.folders());
    });
}

void addSoundMethods(NativeBridge& bridge, Platform& platform) {
    bridge.addMethod("loopbackStart", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        const std::string path = args.string("path").toStdString();
        if (path.empty()) co_return false;
        Completion<bool> started;
        platform.soundStart(path, started.callback());
        QFuture<void> finished = started.finished();
        co_await finished;
        // A start that was never answered counts as one that failed.
        co_return started.value().value_or(false);
    });
    bridge.addMethod("loopbackPause", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        platform.soundPause(args.boolean("paused", false));
        co_return Value();
    });
    bridge.addMethod("loopbackStop", [&platform](const CallArgs&) -> QCoro::Task<Value> {
        Completion<void> stopped;
        platform.soundStop(stopped.callback());
        QFuture<void> finished = stopped.finished();
        co_await finished;
        // The reply leaves only after the recording has ended and its file is complete, so the app
        // can read the file once it has the answer.
        co_return Value();
    });
}

// Null: the encoder grabs the screen itself; false: the screen could not be had; else where the
// pictures are read and their size.
Value castReply(const CastAnswer& answer) {
    // This test must come first: an answer with needed = false normally has an empty path too, and
    // would otherwise be reported as a refusal.
    if (!answer.needed) return Value();
    if (answer.path.empty()) return false;
    return Map{{"path", QString::fromStdString(answer.path)}, {"w", answer.w}, {"h", answer.h}};
}

void addCastMethods(NativeBridge& bridge, Platform& platform) {
    bridge.addMethod("castStart", [&platform](const CallArgs& args) -> QCoro::Task<Value> {
        const DesktopRect area{args.integer("x"), args.integer("y"), args.integer("w"),
                               args.integer("h")};
        const DesktopRect monitor{args.integer("mx"), args.integer("my"), args.integer("mw"),
                                  args.integer("mh")};
        // The platform is promised positive sizes for both rectangles; anything else answers
        // false, as when the screen could not be had.
        if (area.w <= 0 || area.h <= 0 || monitor.w <= 0 || monitor.h <= 0) co_return false;
        Completion<CastAnswer> started;
        platform.castStart(area, monitor, started.callback());
        QFuture<void> finished = started.finished();
        co_await finished;
        // The fallback sets needed to true with an empty path, which castReply turns into false. A
        // default CastAnswer would give null and tell the app that the encoder grabs the screen
        // itself.
        co_return castReply(started.value().value_or(CastAnswer{true, {}, 0, 0}));
    });
    bridge.addMethod("castStop", [&platform](const CallArgs&) -> QCoro::Task<Value> {
        platform.castStop();
        co_return Value();
    });
}

}  // namespace

void addPlatformMethods(NativeBridge& bridge, Platform& platform, FlowListener inFlow) {
    // These callbacks stay with the platform after this function returns and refer to the bridge
    // itself, not to a copy.
    platform.onHotkey([&bridge](int32_t id) { bridge.sendHotkey(id); });
    platform.onCastEnded([&bridge] { bridge.sendCastEnded(); });
    platform.onHotkeysFocusOnly([&bridge] { bridge.sendHotkeysFocusOnly(); });
    // The window handlers call the listener without testing it, and calling an empty std::function
    // throws, so a missing listener is replaced by one that does nothing.
    if (!inFlow) inFlow = [](bool) {};
    addWindowMethods(bridge, platform, inFlow);
    addScreenMethods(bridge, platform);
    addFileMethods(bridge, platform);
    addSoundMethods(bridge, platform);
    addCastMethods(bridge, platform);
}

}  // namespace velto::host
