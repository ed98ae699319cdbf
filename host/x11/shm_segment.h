#pragma once

#include <cstddef>
#include <cstdint>

#include <xcb/shm.h>

namespace velto::host {

// A System V shared-memory segment attached both here and in the X server, through which
// MIT-SHM image requests deliver pixels without sending them over the socket. It is marked
// removed as soon as the server holds it, so the kernel frees it when both sides detach, even
// after a crash. It grows on demand and never shrinks, so repeated grabs reuse its pages.
class ShmSegment {
public:
    explicit ShmSegment(xcb_connection_t* connection);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // True when a segment of at least `bytes` is attached on both sides. False when the
    // server cannot attach it (another host, another IPC namespace) or memory is short.
    bool reserve(size_t bytes);
    xcb_shm_seg_t id() const { return segment_; }
    const uint8_t* data() const { return data_; }

private:
    bool attach(size_t bytes);
    void release();

    xcb_connection_t* connection_;
    xcb_shm_seg_t segment_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace velto::host
