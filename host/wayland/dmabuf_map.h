#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velto::host {

// A linear DMA-BUF (a picture in the graphics card's memory, laid out row by row) mapped for the
// processor to read. Each read is bracketed by the kernel's cache sync where the file supports it.
class DmaBufMapping {
public:
    ~DmaBufMapping();
    DmaBufMapping(const DmaBufMapping&) = delete;
    DmaBufMapping& operator=(const DmaBufMapping&) = delete;

    // Maps the first `size` bytes of `fd` (kept open by its owner); none when the file is
    // smaller than that (a read past its end would kill the program) or cannot be mapped.
    static std::unique_ptr<DmaBufMapping> map(int fd, size_t size);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // Around each read, so that the processor sees what the card wrote: true when the read may
    // go on. Files without the sync (not a DMA-BUF) are read as they are.
    bool beginRead();
    void endRead();

private:
    DmaBufMapping(int fd, const uint8_t* data, size_t size);
    bool sync(uint64_t flags);

    int fd_;
    const uint8_t* data_;
    size_t size_;
    bool syncs_ = true;
};

}  // namespace velto::host
