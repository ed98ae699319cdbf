#pragma once

#include <cstddef>

namespace velto::host {

// Makes the first touch of a new buffer of many megabytes cheap: the kernel is asked for huge
// pages and to fault the whole range in one call, instead of one fault per 4 KiB page at its
// first write (which costs far more than the work then done in it). Both are hints: where the
// system has neither, the buffer is left to ordinary faults.
void prefaultPages(void* data, size_t size);

// Tells the system that the whole pages inside a buffer kept for reuse hold nothing needed for
// now: it may take them back when memory runs short, without writing them anywhere, and leaves
// them in place otherwise, so that reusing the buffer costs nothing then. Until written again,
// the bytes of those pages are undefined (zero where the system took the page); a page written
// again is kept. A hint: where the system has no such notion, nothing happens.
void offerPages(void* data, size_t size);

// Reads one byte of every page. Where page tables are shadowed (some virtual machines), the first
// access to each page of a new mapping costs several microseconds even after the kernel has
// faulted it in; done ahead, on any thread, later writes into the buffer run at memory speed.
void touchPages(const void* data, size_t size);

}  // namespace velto::host
