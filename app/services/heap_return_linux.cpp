#include "heap_return.h"

#include <malloc.h>

namespace velto {

// Gives back the free pages of every arena, not only the top of the main heap.
void returnFreedHeap() {
    malloc_trim(0);
}

}  // namespace velto
