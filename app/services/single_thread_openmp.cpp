// Debian's text recognition engine opens an OpenMP parallel region for every step of its line
// recogniser, half a million for a screenful of text. With the runtime's threads they spin, costing
// several times the work on a busy machine; with one thread each region still costs a team set-up
// and a system call, a quarter to a third of the processor time of the whole recognition. The
// recogniser's bands already keep the processors busy, so the engine's regions run on the calling
// thread instead, as a team of one thread, which the OpenMP rules allow for any region: these are
// the runtime's entry points the engine calls.
//
// They only win if the program defines them: the engine comes in a module loaded on first use,
// after the runtime (which the toolkit's hashing library imports) is already in the global scope,
// and a symbol is bound to the first definition in that scope, where the program comes first.
// So this file is linked into the executable, which exports these four names (see the build), never
// into the module. Other libraries loaded with the program open regions only in functions it never
// calls.
namespace {
thread_local unsigned nextSection = 0;
thread_local unsigned sectionCount = 0;
}  // namespace

extern "C" {

void GOMP_parallel(void (*fn)(void*), void* data, unsigned /*threads*/, unsigned /*flags*/) {
    fn(data);
}

void GOMP_parallel_sections(void (*fn)(void*), void* data, unsigned /*threads*/, unsigned count,
                            unsigned /*flags*/) {
    // A region may open inside another one's section.
    const unsigned outerNext = nextSection, outerCount = sectionCount;
    nextSection = 1;
    sectionCount = count;
    fn(data);
    nextSection = outerNext;
    sectionCount = outerCount;
}

// The next section the one thread runs (numbered from 1), or 0 once all have run.
unsigned GOMP_sections_next() {
    return nextSection <= sectionCount ? nextSection++ : 0;
}

void GOMP_sections_end_nowait() {}

}  // extern "C"
