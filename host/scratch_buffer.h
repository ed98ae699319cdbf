#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace velto::host {

// A byte buffer that only grows and leaves its bytes uninitialised. Buffers of a full screen are
// kept for the next capture, because the first touch of fresh pages costs far more than the work
// done in them.
class ScratchBuffer {
public:
    // Room for size bytes, or nullptr when memory runs out; the first keep bytes survive a growth.
    uint8_t* reserve(size_t size, size_t keep = 0) {
        if (size > _capacity) {
            std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]);
            if (!grown) return nullptr;
            if (keep > 0) std::memcpy(grown.get(), _data.get(), keep);
            _data = std::move(grown);
            _capacity = size;
        }
        return _data.get();
    }

    uint8_t* data() const { return _data.get(); }
    size_t capacity() const { return _capacity; }

private:
    std::unique_ptr<uint8_t[]> _data;
    size_t _capacity = 0;
};

}  // namespace velto::host
