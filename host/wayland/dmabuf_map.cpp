/*
 * Maps a borrowed descriptor's memory for reading and brackets each read with the DMA-BUF sync
 * ioctl. The descriptor is used again by every sync, so it must stay open as long as reads go on;
 * the destructor unmaps the memory but leaves the descriptor alone.
 */
#include "dmabuf_map.h"

#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace velto::host {

DmaBufMapping::DmaBufMapping(int fd, const uint8_t* data, size_t size)
    : fd_(fd), data_(data), size_(size) {}

DmaBufMapping::~DmaBufMapping() {
    munmap(const_cast<uint8_t*>(data_), size_);
}

// A DMA-BUF tells its size through its end, as a file does.
std::unique_ptr<DmaBufMapping> DmaBufMapping::map(int fd, size_t size) {
    if (fd < 0 || size == 0) return nullptr;
    const off_t end = lseek(fd, 0, SEEK_END);
    // The sign is tested before the cast, since the -1 of a failed lseek would turn into a huge
    // unsigned size and pass.
    if (end < 0 || uint64_t(end) < size) return nullptr;
    void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    return std::unique_ptr<DmaBufMapping>(
        new DmaBufMapping(fd, static_cast<const uint8_t*>(data), size));
}

bool DmaBufMapping::sync(uint64_t flags) {
    if (!syncs_) return true;
    dma_buf_sync sync{flags};
    int result;
    do {
        result = ioctl(fd_, DMA_BUF_IOCTL_SYNC, &sync);
    } while (result != 0 && (errno == EINTR || errno == EAGAIN));
    if (result == 0) return true;
    // Not a DMA-BUF (shared memory passed the same way): nothing to sync, ever.
    if (errno == ENOTTY) {
        // Remembered, so that later reads skip the ioctl.
        syncs_ = false;
        return true;
    }
    return false;
}

bool DmaBufMapping::beginRead() {
    return sync(DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ);
}

void DmaBufMapping::endRead() {
    sync(DMA_BUF_SYNC_END | DMA_BUF_SYNC_READ);
}

}  // namespace velto::host
