#include "fresh_pages.h"

#include <cstdint>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velto::host {

void prefaultPages([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#if __has_include(<sys/mman.h>) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t hugePage = 2u << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t hugeBegin = (start + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t hugeEnd = (start + size) & ~(hugePage - 1);
    if (hugeEnd > hugeBegin)
        madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t pageBegin = (start + page - 1) & ~(page - 1);
    const uintptr_t pageEnd = (start + size) & ~(page - 1);
    if (pageEnd > pageBegin)
        madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_POPULATE_WRITE);
#endif
}

void offerPages([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#if __has_include(<sys/mman.h>) && defined(MADV_FREE)
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t pageBegin = (start + page - 1) & ~(page - 1);
    const uintptr_t pageEnd = (start + size) & ~(page - 1);
    if (pageEnd > pageBegin)
        madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_FREE);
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
