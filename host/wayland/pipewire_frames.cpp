/*
 * Receives a PipeWire video stream on a thread loop of its own and keeps the newest picture,
 * cropped and with blue first. start() connects and offers the formats; the stream's callbacks do
 * the rest: the format sets the frame size and the buffer types, DMA-BUFs are mapped as they are
 * added, and process() copies the wanted rectangle out of a buffer. The pictures and the broken
 * flag pass to readers under mutex_, which is not held while pixels are copied.
 */
#include "pipewire_frames.h"

#include "dmabuf_map.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace velto::host {
namespace {

// These two have red in the first byte, so process() swaps bytes 0 and 2; the other two formats
// offered have blue first already.
bool redFirst(uint32_t format) {
    return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

// DRM_FORMAT_MOD_LINEAR: rows one after the other, as in shared memory.
constexpr int64_t kLinearModifier = 0;

// The formats taken, in the order the stream is asked for them, and any size and rate; with
// `linear`, as DMA-BUFs of the linear layout only.
const spa_pod* enumFormats(spa_pod_builder& b, bool linear) {
    spa_pod_frame frame;
    spa_rectangle size{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    spa_fraction rate{30, 1}, minRate{0, 1}, maxRate{1000, 1};
    spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    // A choice begins with its default and the alternatives follow, which is why BGRx stands twice
    // and the count is 5. The ranges likewise give default, minimum and maximum.
    spa_pod_builder_add(
        &b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate), 0);
    if (linear) {
        // Mandatory: a producer that cannot give this modifier does not take this format.
        spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_modifier, SPA_POD_PROP_FLAG_MANDATORY);
        spa_pod_builder_long(&b, kLinearModifier);
    }
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &frame));
}

// The buffers the negotiated format calls for: memory the processor reads here, either way.
const spa_pod* bufferTypes(spa_pod_builder& b, bool dmabuf) {
    spa_pod_frame frame;
    spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    // The data types are bits of a mask, so shared memory can allow both of its kinds at once.
    const int types =
        dmabuf ? (1 << SPA_DATA_DmaBuf) : (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd);
    spa_pod_builder_add(&b, SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(types), 0);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &frame));
}

// Multiplies as double, so that v * to cannot overflow 32 bits, and rounds to the nearest: 101
// taken from 1280 to 1920 is 151.5 and gives 152. `from` must not be zero.
int32_t scaled(int32_t v, int32_t to, int32_t from) {
    return int32_t(std::lround(double(v) * to / from));
}

}  // namespace

// The pods lie in the memory behind `b`, which has to outlast the use of these pointers. The order
// is the order of preference.
std::vector<const spa_pod*> castFormats(spa_pod_builder& b) {
    return {enumFormats(b, true), enumFormats(b, false)};
}

// Scales the edges and takes the size from them. For x 100 and w 302 in a stream 1280 logical
// pixels wide with frames of 1920, the edges are 150 and 603; the width 453 is then cut to 452.
std::optional<CastCrop> cropInFrame(const CastCrop& crop, int32_t frameW, int32_t frameH) {
    if (frameW <= 0 || frameH <= 0) return std::nullopt;
    // Without a logical size the crop counts in the frame's own pixels; this also keeps scaled()
    // from dividing by zero.
    const int32_t lw = crop.logicalW > 0 ? crop.logicalW : frameW;
    const int32_t lh = crop.logicalH > 0 ? crop.logicalH : frameH;
    const int32_t left = std::clamp(scaled(crop.x, frameW, lw), 0, frameW);
    const int32_t top = std::clamp(scaled(crop.y, frameH, lh), 0, frameH);
    const int32_t right = std::clamp(scaled(crop.x + crop.w, frameW, lw), 0, frameW);
    const int32_t bottom = std::clamp(scaled(crop.y + crop.h, frameH, lh), 0, frameH);
    // Clearing the lowest bit rounds down to even. A crop outside the frame has both edges clamped
    // to the same value, and like a single leftover pixel it ends at 0 and is refused below.
    const int32_t w = (right - left) & ~1;
    const int32_t h = (bottom - top) & ~1;
    if (w <= 0 || h <= 0) return std::nullopt;
    return CastCrop{left, top, w, h, frameW, frameH};
}

// PipeWire keeps pointers to the hook and the event table and does not copy them, so both must
// stay in place as long as the stream lives.
struct PipeWireFrames::Listener {
    spa_hook hook{};
    pw_stream_events events{};
};

PipeWireFrames::PipeWireFrames(CastCrop crop, std::function<void()> broke)
    : crop_(crop), broke_(std::move(broke)), listener_(std::make_unique<Listener>()) {}

// Stopping the loop first joins its thread, so no callback runs there while the objects go; for
// the same reason this must not be called from a callback such as `broke`. The rest goes in
// reverse order of creation, and the tests cover a start() that failed half-way.
PipeWireFrames::~PipeWireFrames() {
    if (loop_) pw_thread_loop_stop(loop_);
    if (stream_) pw_stream_destroy(stream_);
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
}

std::unique_ptr<PipeWireFrames> PipeWireFrames::connect(int remoteFd, uint32_t node, CastCrop crop,
                                                        std::function<void()> broke) {
    // A local static is initialised once even if several threads connect together, so pw_init runs
    // a single time here.
    static const bool initialised = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)initialised;
    std::unique_ptr<PipeWireFrames> frames(new PipeWireFrames(crop, std::move(broke)));
    // On failure the destructor releases whatever start() had already made.
    if (!frames->start(remoteFd, node)) return nullptr;
    return frames;
}

// Owns remoteFd from the first line: the early exits close it, later pw_context_connect_fd takes
// it over. True means only that connecting has begun; a later failure arrives through
// stateChanged().
bool PipeWireFrames::start(int remoteFd, uint32_t node) {
    loop_ = pw_thread_loop_new("velto-cast", nullptr);
    if (!loop_) {
        if (remoteFd >= 0) ::close(remoteFd);
        return false;
    }
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_) {
        if (remoteFd >= 0) ::close(remoteFd);
        return false;
    }
    if (pw_thread_loop_start(loop_) < 0) {
        if (remoteFd >= 0) ::close(remoteFd);
        return false;
    }
    // The loop's thread is running by now, so the core and the stream are set up under its lock,
    // which holds callbacks back until the listener is complete.
    pw_thread_loop_lock(loop_);
    core_ = remoteFd >= 0 ? pw_context_connect_fd(context_, remoteFd, nullptr, 0)
                          : pw_context_connect(context_, nullptr, 0);
    bool connected = false;
    if (core_) {
        stream_ = pw_stream_new(core_, "VELTO CAPTURE",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                  "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    }
    if (stream_) {
        Listener& l = *listener_;
        l.events.version = PW_VERSION_STREAM_EVENTS;
        l.events.state_changed = [](void* self, pw_stream_state, pw_stream_state state,
                                    const char*) {
            static_cast<PipeWireFrames*>(self)->stateChanged(state);
        };
        l.events.param_changed = [](void* self, uint32_t id, const spa_pod* param) {
            if (id == SPA_PARAM_Format) static_cast<PipeWireFrames*>(self)->formatChanged(param);
        };
        l.events.add_buffer = [](void* self, pw_buffer* b) {
            static_cast<PipeWireFrames*>(self)->bufferAdded(b);
        };
        l.events.remove_buffer = [](void* self, pw_buffer* b) {
            static_cast<PipeWireFrames*>(self)->bufferRemoved(b);
        };
        l.events.process = [](void* self) { static_cast<PipeWireFrames*>(self)->process(); };
        pw_stream_add_listener(stream_, &l.hook, &l.events, this);
        uint8_t buffer[2048];
        spa_pod_builder b;
        spa_pod_builder_init(&b, buffer, sizeof buffer);
        std::vector<const spa_pod*> params = castFormats(b);
        // MAP_BUFFERS has PipeWire map shared memory, so that process() finds a plain pointer in
        // datas[0].data.
        connected = pw_stream_connect(
                        stream_, PW_DIRECTION_INPUT, node,
                        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                        params.data(), uint32_t(params.size())) == 0;
    }
    pw_thread_loop_unlock(loop_);
    return connected;
}

void PipeWireFrames::stateChanged(int state) {
    if (state != PW_STREAM_STATE_ERROR && state != PW_STREAM_STATE_UNCONNECTED) return;
    {
        const std::lock_guard lock(mutex_);
        // An error may be followed by the loss of the connection: only the first gets past this
        // line, so broke_ runs once.
        if (std::exchange(broken_, true)) return;
    }
    // Called after the lock is released, since the callback may ask broken() or latest(), which
    // take the same mutex.
    if (broke_) broke_();
}

void PipeWireFrames::formatChanged(const spa_pod* param) {
    if (!param) return;
    uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0) return;
    if (mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    // Of the two offers only the DMA-BUF one names a modifier, so this flag tells which was
    // chosen.
    dmabuf_ = (info.flags & SPA_VIDEO_FLAG_MODIFIER) != 0;
    // Only the linear layout was offered; any other cannot be read row by row: no picture is
    // taken from it.
    if (dmabuf_ && info.modifier != uint64_t(kLinearModifier)) {
        // With a zero size cropInFrame() returns none, and process() hands buffers back without
        // reading them.
        frameW_ = frameH_ = 0;
        return;
    }
    format_ = info.format;
    frameW_ = int32_t(info.size.width);
    frameH_ = int32_t(info.size.height);
    uint8_t buffer[256];
    spa_pod_builder b;
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    const spa_pod* params[] = {bufferTypes(b, dmabuf_)};
    pw_stream_update_params(stream_, params, 1);
}

// A DMA-BUF is mapped once, when the stream hands it over, and read at each of its pictures.
void PipeWireFrames::bufferAdded(pw_buffer* b) {
    const spa_buffer* buf = b->buffer;
    if (buf->n_datas == 0 || buf->datas[0].type != SPA_DATA_DmaBuf) return;
    const spa_data& d = buf->datas[0];
    // The length includes mapoffset because process() adds it to the start of the mapping.
    // user_data owns the mapping until bufferRemoved() deletes it.
    b->user_data = DmaBufMapping::map(int(d.fd), size_t(d.mapoffset) + size_t(d.maxsize)).release();
}

void PipeWireFrames::bufferRemoved(pw_buffer* b) {
    delete static_cast<DmaBufMapping*>(std::exchange(b->user_data, nullptr));
}

// Runs on the PipeWire thread for each picture. The bounds of the picture are checked against
// the buffer before any row is read: a stream's numbers are not trusted.
void PipeWireFrames::process() {
    pw_buffer* b = pw_stream_dequeue_buffer(stream_);
    // From here on each path must reach pw_stream_queue_buffer(), or the stream would run out of
    // buffers.
    if (!b) return;
    const spa_buffer* buf = b->buffer;
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)));
    const std::optional<CastCrop> crop = cropInFrame(crop_, frameW_, frameH_);
    auto* mapping = static_cast<DmaBufMapping*>(b->user_data);
    const uint8_t* data = nullptr;
    if (buf->n_datas > 0 && buf->datas[0].type == SPA_DATA_DmaBuf) {
        // data is set only once beginRead() has succeeded; the test before endRead() relies on
        // this to keep the two paired.
        if (mapping && mapping->beginRead()) data = mapping->data() + buf->datas[0].mapoffset;
    } else if (buf->n_datas > 0) {
        data = static_cast<const uint8_t*>(buf->datas[0].data);
        mapping = nullptr;
    }
    if (data && buf->datas[0].chunk && crop &&
        !(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))) {
        const spa_data& d = buf->datas[0];
        const int64_t stride = d.chunk->stride > 0 ? d.chunk->stride : int64_t(frameW_) * 4;
        const int64_t offset = d.chunk->offset;
        // One past the last byte to be read, in 64 bits. A whole 1920 × 1080 picture with stride
        // 7680 and offset 0 ends at 1079 × 7680 + 7680 = 8294400.
        const int64_t end =
            offset + int64_t(crop->y + crop->h - 1) * stride + int64_t(crop->x + crop->w) * 4;
        if (stride >= int64_t(frameW_) * 4 && end <= int64_t(d.maxsize)) {
            std::shared_ptr<CastFrame> frame;
            {
                // The picture before last, when no reader holds it any more, is reused: fresh
                // memory costs page faults at every picture.
                const std::lock_guard lock(mutex_);
                // A count of one means that spare_ is the sole owner, and it cannot rise again, as
                // latest() hands out only latest_. The size must match because the pixels are not
                // resized.
                if (spare_ && spare_.use_count() == 1 && spare_->w == crop->w &&
                    spare_->h == crop->h)
                    frame = std::move(spare_);
            }
            if (!frame) {
                frame = std::make_shared<CastFrame>();
                frame->w = crop->w;
                frame->h = crop->h;
                frame->pixels.resize(size_t(crop->w) * size_t(crop->h) * 4);
            }
            const uint8_t* base = data + offset;
            const bool swap = redFirst(format_);
            for (int32_t y = 0; y < crop->h; ++y) {
                const uint8_t* src = base + int64_t(crop->y + y) * stride + int64_t(crop->x) * 4;
                uint8_t* dst = frame->pixels.data() + size_t(y) * size_t(crop->w) * 4;
                if (!swap) {
                    std::memcpy(dst, src, size_t(crop->w) * 4);
                    continue;
                }
                for (int32_t x = 0; x < crop->w; ++x, src += 4, dst += 4) {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                    dst[3] = src[3];
                }
            }
            const std::lock_guard lock(mutex_);
            // The former latest becomes the spare; a reader that still holds it keeps it out of
            // reuse through its own reference.
            spare_ = std::exchange(latest_, std::move(frame));
        }
    }
    if (data && mapping) mapping->endRead();
    pw_stream_queue_buffer(stream_, b);
}

std::shared_ptr<const CastFrame> PipeWireFrames::latest() const {
    const std::lock_guard lock(mutex_);
    return latest_;
}

bool PipeWireFrames::broken() const {
    const std::lock_guard lock(mutex_);
    return broken_;
}

}  // namespace velto::host
