#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;
struct spa_pod_builder;
struct pw_buffer;

namespace velto::host {

// One picture of a cast: w × h pixels of 4 bytes, rows from the top, B G R and a fourth byte
// (ffmpeg's "bgr0").
struct CastFrame {
    int32_t w = 0;
    int32_t h = 0;
    std::vector<uint8_t> pixels;
};

// What to keep of each picture: a rectangle of the stream in the stream's logical pixels (the
// compositor's), which measure `logicalW` × `logicalH` over the whole stream. The stream's pictures
// may have more pixels than that (a scaled monitor): the rectangle is scaled with them.
struct CastCrop {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t logicalW = 0;
    int32_t logicalH = 0;
};

// The part of a `frameW` × `frameH` picture that `crop` keeps, in the picture's pixels, cut to the
// picture and with an even width and height (what H.264 needs); none when nothing of it is left.
std::optional<CastCrop> cropInFrame(const CastCrop& crop, int32_t frameW, int32_t frameH);

// The picture formats a cast is asked for, built into `b`: first a linear DMA-BUF (the layout
// the processor can read once mapped), then shared memory; each in the 32-bit RGB formats
// compositors offer, any size and rate.
std::vector<const spa_pod*> castFormats(spa_pod_builder& b);

// Consumes a PipeWire video stream (the portal's cast of a monitor) on a thread of its own and
// keeps its newest picture, cropped. Takes pictures in shared memory (MemFd, MemPtr), or in
// linear DMA-BUFs mapped for reading, in the 32-bit RGB formats compositors offer.
class PipeWireFrames {
public:
    ~PipeWireFrames();
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;

    // Connects through `remoteFd` (taken over, -1 for the user's default PipeWire daemon) to the
    // stream of `node`; none when PipeWire cannot be reached. `broke`, if given, is called once
    // on PipeWire's thread when the stream fails or loses its connection.
    static std::unique_ptr<PipeWireFrames> connect(int remoteFd, uint32_t node, CastCrop crop,
                                                   std::function<void()> broke = {});

    // The newest picture; none before the first. Shared, so that a reader keeps it while newer
    // ones arrive.
    std::shared_ptr<const CastFrame> latest() const;
    // Whether the stream ended or failed.
    bool broken() const;

private:
    PipeWireFrames(CastCrop crop, std::function<void()> broke);
    bool start(int remoteFd, uint32_t node);
    void formatChanged(const spa_pod* param);
    void bufferAdded(pw_buffer* buffer);
    void bufferRemoved(pw_buffer* buffer);
    void process();
    void stateChanged(int state);

    CastCrop crop_;
    std::function<void()> broke_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    struct Listener;
    std::unique_ptr<Listener> listener_;

    // Set on the PipeWire thread, read anywhere.
    mutable std::mutex mutex_;
    std::shared_ptr<CastFrame> latest_;
    std::shared_ptr<CastFrame> spare_;
    bool broken_ = false;
    // The PipeWire thread's own: the negotiated picture.
    uint32_t format_ = 0;
    int32_t frameW_ = 0;
    int32_t frameH_ = 0;
    bool dmabuf_ = false;
};

}  // namespace velto::host
