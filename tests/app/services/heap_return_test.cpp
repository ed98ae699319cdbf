#include "services/heap_return.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velto {
namespace {

constexpr size_t frameBytes = size_t(3840) * 2160 * 4;

long residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void* touchedFrame() {
    auto* bytes = static_cast<volatile char*>(std::malloc(frameBytes));
    for (size_t i = 0; i < frameBytes; i += 4096) bytes[i] = 1;
    return const_cast<char*>(bytes);
}

// After the first frame is freed, the allocator takes the next ones from its heap, where what
// was allocated after a frame (here the encoded file of each shot) keeps it from being trimmed when
// it is freed: a few 4K shots in a row would keep the program over 100 MB larger.
TEST(HeapReturn, FramesLetGoInARowGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in its quarantine";
#endif
    std::free(touchedFrame());
    std::vector<void*> frames, after;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(touchedFrame());
        after.push_back(std::malloc(1 << 20));
    }
    for (void* f : frames) std::free(f);
    const long kept = residentBytes();
    returnFreedHeap();
    EXPECT_GT(kept - residentBytes(), long(3 * frameBytes));
    for (void* a : after) std::free(a);
}

}  // namespace
}  // namespace velto
