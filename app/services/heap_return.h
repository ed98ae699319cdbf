#pragma once

namespace velto {

// Hands the memory the heap holds free back to the system. A frame of a 4K monitor is just under
// the size from which the C library maps a block on its own and unmaps it when freed, so the
// frames of a few shots in a row stay in the heap once they are let go. The build compiles
// heap_return_linux.cpp or heap_return_other.cpp.
void returnFreedHeap();

}  // namespace velto
