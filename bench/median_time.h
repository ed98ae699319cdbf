#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace velto::bench {

// Wall-clock times of several calls, in milliseconds.
struct Timings {
    double median = 0;
    double min = 0;
    double max = 0;
};

// The wall-clock times of `runs` calls of f.
template <typename F>
Timings timesMs(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        t.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

// The median wall-clock time of `runs` calls of f, in milliseconds.
template <typename F>
double medianMs(int runs, F&& f) {
    return timesMs(runs, f).median;
}

// Processor time of the whole process so far (every thread, user and system), in milliseconds.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace velto::bench
