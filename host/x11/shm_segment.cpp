#include "host/x11/shm_segment.h"

#include "host/fresh_pages.h"

#include <cstdlib>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace velto::host {

namespace {

size_t roundToPages(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

ShmSegment::ShmSegment(xcb_connection_t* connection) : connection_(connection) {}

ShmSegment::~ShmSegment() {
    release();
    xcb_flush(connection_);
}

bool ShmSegment::reserve(size_t bytes) {
    if (data_ && size_ >= bytes) return true;
    release();
    return attach(roundToPages(bytes));
}

bool ShmSegment::attach(size_t bytes) {
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0) return false;
    void* address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return false;
    }
    // Read a page at a time, a new segment would take one fault per page on the first grab.
    prefaultPages(address, bytes);
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, shmId, 0));
    // The server has attached by now (or never will): the id is no longer needed.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error || xcb_connection_has_error(connection_)) {
        std::free(error);
        shmdt(address);
        return false;
    }
    segment_ = segment;
    data_ = static_cast<uint8_t*>(address);
    size_ = bytes;
    return true;
}

void ShmSegment::release() {
    if (!data_) return;
    xcb_shm_detach(connection_, segment_);
    shmdt(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace velto::host
