#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "fresh_pages.h"

namespace velto::host {

// A byte buffer that grows as asked and leaves its bytes uninitialised. Large buffers are faulted
// in as huge pages when they are made, because the first touch of fresh small pages costs far
// more than the work done in them; so a buffer can be released between pictures cheaply.
class ScratchBuffer {
public:
    // A buffer that will be written only in part (the room an output may need) is not faulted
    // in ahead: only its written pages ever cost anything.
    explicit ScratchBuffer(bool prefault = true) : _prefault(prefault) {}

    // Room for size bytes, or nullptr when memory runs out; the first keep bytes survive a growth.
    uint8_t* reserve(size_t size, size_t keep = 0) {
        if (size > _capacity) {
            std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]);
            if (!grown) return nullptr;
            if (_prefault && size >= kPrefaultBytes) prefaultPages(grown.get(), size);
            if (keep > 0) std::memcpy(grown.get(), _data.get(), keep);
            _data = std::move(grown);
            _capacity = size;
        }
        return _data.get();
    }

    void release() {
        _data.reset();
        _capacity = 0;
    }

    uint8_t* data() const { return _data.get(); }
    size_t capacity() const { return _capacity; }

private:
    static constexpr size_t kPrefaultBytes = 4u << 20;

    std::unique_ptr<uint8_t[]> _data;
    size_t _capacity = 0;
    bool _prefault;
};

}  // namespace velto::host
