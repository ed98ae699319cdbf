#include "heap_return.h"

namespace velto {

// The Windows heap gives a block the size of a frame back to the system as soon as it is freed.
void returnFreedHeap() {}

}  // namespace velto
