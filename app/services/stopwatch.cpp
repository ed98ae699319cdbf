/*
 * Keeps finished spans in total_ and the open one in timer_, whose validity doubles as the running
 * flag.
 */
#include "stopwatch.h"

namespace velto {

void Stopwatch::start() {
    if (!timer_.isValid()) timer_.start();
}

void Stopwatch::stop() {
    if (!timer_.isValid()) return;
    total_ += std::chrono::nanoseconds(timer_.nsecsElapsed());
    timer_.invalidate();
}

void Stopwatch::reset() {
    timer_.invalidate();
    total_ = {};
}

std::chrono::microseconds Stopwatch::elapsed() const {
    const std::chrono::nanoseconds running(timer_.isValid() ? timer_.nsecsElapsed() : 0);
    // Rounded down only here, so short spans add up: two of 600 ns give 1 µs, not 0.
    return std::chrono::duration_cast<std::chrono::microseconds>(total_ + running);
}

}  // namespace velto
