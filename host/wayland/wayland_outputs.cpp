/*
 * Lists the outputs of a Wayland compositor and copies their pictures over a connection of its
 * own, separate from the toolkit's. connect() binds the globals it needs, waits in roundtrips for
 * their events and freezes the result in `outputs`; copyOutput() then captures one output into
 * shared memory and turns it into a QImage. The listener callbacks only store values in the struct
 * passed as their data pointer. They run inside State::dispatchUntil(), which every wait goes
 * through, so nothing is received between calls.
 */
#include "wayland_outputs.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

namespace velto::host {
namespace {

using Clock = std::chrono::steady_clock;
// Limits each wait, not a whole operation: connect() makes up to three roundtrips and may take
// about 9 seconds, copyOutput() waits twice and may take about 6.
constexpr auto kTimeLimit = std::chrono::seconds(3);

// DRM/wl_shm codes of the two byte orders the copy can hand back without conversion work: X/A R G B
// (B G R X bytes, Qt's RGB32) and X/A B G R (R G B X bytes, Qt's RGBX8888).
constexpr uint32_t kArgb8888 = WL_SHM_FORMAT_ARGB8888;
constexpr uint32_t kXrgb8888 = WL_SHM_FORMAT_XRGB8888;
constexpr uint32_t kAbgr8888 = WL_SHM_FORMAT_ABGR8888;
constexpr uint32_t kXbgr8888 = WL_SHM_FORMAT_XBGR8888;

// Collects one output's events until connect() copies `info` out. The listeners hold a plain
// pointer to it, so it must stay at its address while its proxies live.
struct OutputEntry {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    WaylandOutput info;
    // From wl_output, used when the compositor has no xdg-output.
    int32_t x = 0, y = 0, modeW = 0, modeH = 0;
    // Set by the xdg-output position event; while false, connect() works the geometry out from the
    // wl_output values.
    bool logicalKnown = false;
};

}  // namespace

struct WaylandOutputs::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    // Entries are only appended, and `outputs` is filled from them in order, so an index names the
    // same output in both.
    std::vector<std::unique_ptr<OutputEntry>> entries;
    std::vector<WaylandOutput> outputs;

    // Objects go before the connection, because their destroy calls still use the display. Each
    // pointer is checked since connect() may give up with only some of them set.
    ~State() {
        for (auto& e : entries) {
            if (e->xdg) zxdg_output_v1_destroy(e->xdg);
            if (e->output) wl_output_destroy(e->output);
        }
        if (xdgOutputs) zxdg_output_manager_v1_destroy(xdgOutputs);
        if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
        if (shm) wl_shm_destroy(shm);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    // Reads and dispatches events until `done` says so, the time limit passes or the connection
    // breaks; true when `done` said so.
    bool dispatchUntil(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + kTimeLimit;
        while (!done()) {
            if (wl_display_dispatch_pending(display) < 0) return false;
            if (done()) return true;
            // Reading may be prepared only when the queue is empty; a nonzero result means events
            // are waiting and must be dispatched first. Once it succeeds, every path has to either
            // read or cancel, or other readers of this display would block.
            while (wl_display_prepare_read(display) != 0)
                if (wl_display_dispatch_pending(display) < 0) return false;
            // EAGAIN means the socket is full for now; the rest goes out on a later pass.
            if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(display);
                return false;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                wl_display_cancel_read(display);
                return false;
            }
            pollfd fd{wl_display_get_fd(display), POLLIN, 0};
            // A timeout or an interrupting signal goes back to the top, where the deadline decides
            // whether to go on.
            if (poll(&fd, 1, int(left.count())) <= 0) {
                wl_display_cancel_read(display);
                continue;
            }
            // This only queues the events; their callbacks run in the dispatch at the start of the
            // next pass.
            if (wl_display_read_events(display) < 0) return false;
        }
        return true;
    }
    // Waits until the compositor has handled every request sent so far: it answers the sync in
    // order, so the events those requests caused have arrived by then. False on timeout or a
    // broken connection.
    bool roundtrip() {
        bool done = false;
        wl_callback* sync = wl_display_sync(display);
        static const wl_callback_listener listener{
            [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
        wl_callback_add_listener(sync, &listener, &done);
        const bool answered = dispatchUntil([&done] { return done; });
        // Destroyed after a timeout as well: the listener points at `done` on this stack frame,
        // and a late answer must not write there.
        wl_callback_destroy(sync);
        return answered;
    }
};

namespace {

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t) {
    auto* e = static_cast<OutputEntry*>(data);
    e->x = x;
    e->y = y;
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
    auto* e = static_cast<OutputEntry*>(data);
    // A compositor may announce several modes; only the one in use gives the size.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        e->modeW = w;
        e->modeH = h;
    }
}
// Nothing to do, as connect() waits by roundtrip instead, but the handler must exist: libwayland
// aborts on an event whose listener entry is null.
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, int32_t scale) {
    // Kept at 1 or more because connect() divides by it.
    static_cast<OutputEntry*>(data)->info.scale = std::max(1, scale);
}
// Bound at version 2: the name and description events (version 4) never come.
void outputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{outputGeometry, outputMode, outputDone,
                                         outputScale,    outputText, outputText};

void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* e = static_cast<OutputEntry*>(data);
    e->info.logical.x = x;
    e->info.logical.y = y;
    e->logicalKnown = true;
}
void xdgSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
    auto* e = static_cast<OutputEntry*>(data);
    e->info.logical.w = w;
    e->info.logical.h = h;
}
void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<OutputEntry*>(data)->info.name = name ? name : "";
}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener{xdgPosition, xdgSize, xdgDone, xdgName,
                                                 xdgDescription};

// Called once per global the compositor announces; binds the four kinds used here and ignores the
// rest. The version asked for must not exceed the announced one, hence the minimum: an output
// offered at 4 is bound at 2, one offered at 1 stays at 1.
void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
    auto* s = static_cast<WaylandOutputs::State*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        // Version 1 sends just the four events that kFrameListener handles; later versions add
        // more.
        s->screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        s->xdgOutputs = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min<uint32_t>(version, 2)));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // On the heap, so the pointer given to the listener stays valid when the vector grows.
        auto entry = std::make_unique<OutputEntry>();
        entry->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
        wl_output_add_listener(entry->output, &kOutputListener, entry.get());
        s->entries.push_back(std::move(entry));
    }
}
// An output that goes away stays listed: the list shows the state at connect().
void registryRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{registryGlobal, registryRemove};

// A wl_shm buffer in a sealed memory file of its own, unmapped and released with it.
class ShmBuffer {
public:
    // Size is rows times stride: 1080 rows of 7680 bytes make 8294400. If a step fails, `buffer_`
    // stays null, which the caller must check through buffer().
    ShmBuffer(wl_shm* shm, uint32_t format, int32_t w, int32_t h, int32_t stride) {
        size_ = size_t(stride) * size_t(h);
        const int fd = memfd_create("velto-screencopy", MFD_CLOEXEC);
        if (fd < 0) return;
        if (ftruncate(fd, off_t(size_)) == 0) {
            void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                data_ = static_cast<uint8_t*>(map);
                wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size_));
                buffer_ = wl_shm_pool_create_buffer(pool, 0, w, h, stride, format);
                // The buffer keeps the pool's memory alive on the compositor's side, so the pool
                // object can go at once.
                wl_shm_pool_destroy(pool);
            }
        }
        // The mapping outlives the descriptor, and libwayland has duplicated it for sending.
        close(fd);
    }
    ~ShmBuffer() {
        if (buffer_) wl_buffer_destroy(buffer_);
        if (data_) munmap(data_, size_);
    }
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    const uint8_t* data() const { return data_; }

private:
    size_t size_ = 0;
    uint8_t* data_ = nullptr;
    wl_buffer* buffer_ = nullptr;
};

// What the frame's events have told so far; copyOutput() waits on its three booleans, first for an
// offer, then for the finished copy.
struct FrameState {
    bool offered = false, ready = false, failed = false;
    uint32_t format = 0, width = 0, height = 0, stride = 0, flags = 0;
};

void frameBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t w, uint32_t h,
                 uint32_t stride) {
    auto* f = static_cast<FrameState*>(data);
    f->offered = true;
    f->format = format;
    f->width = w;
    f->height = h;
    f->stride = stride;
}
void frameFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<FrameState*>(data)->flags = flags;
}
void frameReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<FrameState*>(data)->ready = true;
}
void frameFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<FrameState*>(data)->failed = true;
}
const zwlr_screencopy_frame_v1_listener kFrameListener{frameBuffer, frameFlags, frameReady,
                                                       frameFailed};

// The copied bytes as opaque RGB32, or none for a byte order this program does not read.
std::optional<QImage> pictureOf(const ShmBuffer& buffer, const FrameState& f) {
    QImage::Format format;
    if (f.format == kArgb8888 || f.format == kXrgb8888)
        format = QImage::Format_RGB32;
    else if (f.format == kAbgr8888 || f.format == kXbgr8888)
        format = QImage::Format_RGBX8888;
    else
        return std::nullopt;
    // A view of the mapping, copied out before the buffer goes; the fourth byte is undefined
    // in the X formats and ignored by both Qt formats.
    const QImage view(buffer.data(), int(f.width), int(f.height), qsizetype(f.stride), format);
    QImage picture = view.convertToFormat(QImage::Format_RGB32);
    // An image already in RGB32 comes back from the conversion sharing the mapped memory, which is
    // unmapped with the buffer; equal addresses reveal that, and a deep copy is made.
    if (picture.constBits() == view.constBits()) picture = view.copy();
    // The compositor may deliver the rows bottom up and says so in the flags.
    if (f.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) picture = picture.mirrored(false, true);
    if (picture.isNull()) return std::nullopt;
    return picture;
}

}  // namespace

WaylandOutputs::WaylandOutputs(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is a complete type that can be deleted.
WaylandOutputs::~WaylandOutputs() = default;

std::unique_ptr<WaylandOutputs> WaylandOutputs::connect(const char* displayName) {
    auto s = std::make_unique<State>();
    s->display = wl_display_connect(displayName);
    // From here on, an early return lets State's destructor release whatever was already bound.
    if (!s->display) return nullptr;
    s->registry = wl_display_get_registry(s->display);
    wl_registry_add_listener(s->registry, &kRegistryListener, s.get());
    // The globals, then each output's first state, then the logical geometry asked for below.
    if (!s->roundtrip() || !s->roundtrip()) return nullptr;
    // A separate step, since the xdg-output manager and the outputs may be announced in either
    // order; after the roundtrips both are known.
    if (s->xdgOutputs) {
        for (auto& e : s->entries) {
            e->xdg = zxdg_output_manager_v1_get_xdg_output(s->xdgOutputs, e->output);
            zxdg_output_v1_add_listener(e->xdg, &kXdgOutputListener, e.get());
        }
        if (!s->roundtrip()) return nullptr;
    }
    for (auto& e : s->entries) {
        // Without xdg-output the logical size is the mode divided by the scale: 3840 x 2160 at
        // scale 2 gives 1920 x 1080. The division drops any fraction.
        if (!e->logicalKnown)
            e->info.logical = {e->x, e->y, e->modeW / e->info.scale, e->modeH / e->info.scale};
        s->outputs.push_back(e->info);
    }
    return std::unique_ptr<WaylandOutputs>(new WaylandOutputs(std::move(s)));
}

const std::vector<WaylandOutput>& WaylandOutputs::outputs() const {
    return state_->outputs;
}

bool WaylandOutputs::canCopyScreen() const {
    return state_->screencopy && state_->shm;
}

// Captures in two stages: the compositor first offers a format and size, then fills a buffer made
// to match. Any failure or timeout gives none, and the connection stays in place for the next
// call.
std::optional<QImage> WaylandOutputs::copyOutput(size_t index) {
    if (!canCopyScreen() || index >= state_->entries.size()) return std::nullopt;
    FrameState f;
    // The 0 leaves the pointer out of the picture.
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output(
        state_->screencopy, 0, state_->entries[index]->output);
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &f);
    std::optional<QImage> picture;
    const bool offered = state_->dispatchUntil([&f] { return f.offered || f.failed; });
    // The buffer's size comes from the compositor: refuse what does not fit an image.
    if (offered && f.offered && !f.failed && f.width > 0 && f.height > 0 && f.width <= 32768 &&
        f.height <= 32768 && f.stride >= f.width * 4 && f.stride <= f.width * 4 + 4096) {
        // At a width of 1920 the stride is between 7680 and 11776 here: four bytes a pixel and at
        // most 4096 of padding. The buffer lives to the end of this block, so pictureOf() must
        // copy the pixels out.
        ShmBuffer buffer(state_->shm, f.format, int32_t(f.width), int32_t(f.height),
                         int32_t(f.stride));
        if (buffer.buffer()) {
            zwlr_screencopy_frame_v1_copy(frame, buffer.buffer());
            if (state_->dispatchUntil([&f] { return f.ready || f.failed; }) && f.ready)
                picture = pictureOf(buffer, f);
        }
    }
    // Reached on every path after the capture request, since the listener writes to `f`, which
    // ends with this call.
    zwlr_screencopy_frame_v1_destroy(frame);
    // Sends the destroy requests now; otherwise they would sit in the client's queue until the
    // next call.
    wl_display_flush(state_->display);
    return picture;
}

}  // namespace velto::host
