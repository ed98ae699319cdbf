#include "fresh_pages.h"

#include <cstdint>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velto::host {

#if __has_include(<sys/mman.h>)
namespace {

// Advises the system on the whole units of `unit` bytes (a power of two) inside the buffer; the
// partial ones at its ends may hold other data.
void adviseWhole(void* data, size_t size, uintptr_t unit, int advice) {
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + unit - 1) & ~(unit - 1);
    const uintptr_t end = (start + size) & ~(unit - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

uintptr_t pageSize() {
    return uintptr_t(sysconf(_SC_PAGESIZE));
}

}  // namespace
#endif

void prefaultPages([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#if __has_include(<sys/mman.h>) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
    adviseWhole(data, size, 2u << 20, MADV_HUGEPAGE);
    adviseWhole(data, size, pageSize(), MADV_POPULATE_WRITE);
#endif
}

void offerPages([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#if __has_include(<sys/mman.h>) && defined(MADV_FREE)
    adviseWhole(data, size, pageSize(), MADV_FREE);
#endif
}

void touchPages(const void* data, size_t size) {
    constexpr size_t page = 4096;  // the smallest page size: no page is left out
    // Volatile reads are kept although nothing uses their values.
    const auto* bytes = static_cast<const volatile uint8_t*>(data);
    for (size_t i = 0; i < size; i += page) (void)bytes[i];
    if (size > 0) (void)bytes[size - 1];
}

}  // namespace velto::host
