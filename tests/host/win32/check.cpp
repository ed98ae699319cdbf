/*
 * A small test runner: cases are registered by name, then run in the order they were added, with a
 * count of failures deciding each result. Registration has to be finished before runCases starts,
 * since it walks the list while the bodies run.
 */
#include "check.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace velto::test {
namespace {

// Only the pointer to the name is kept, so the text must outlive the run, as a string literal
// does.
struct Case {
    const char* name;
    std::function<void()> body;
};

// A static inside the function is built on first use, so cases can be registered during static
// initialisation, whatever order the source files are initialised in.
std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

// Set back to zero before each case; any value above zero at its end marks the case as failed.
int failuresInCase = 0;

}  // namespace

void registerCase(const char* name, std::function<void()> body) {
    cases().push_back({name, std::move(body)});
}

// Counts and prints but does not stop the case, so one case can report several failures.
void recordFailure(const char* file, int line, const std::string& what) {
    ++failuresInCase;
    std::printf("  FAILED %s:%d: %s\n", file, line, what.c_str());
}

void note(const std::string& text) {
    std::printf("  note: %s\n", text.c_str());
}

// Runs the cases whose name contains the filter, matching upper and lower case exactly; a null
// filter runs them all. Returns 0 only if at least one case ran and none failed, so a filter that
// matches nothing gives 1.
int runCases(const char* filter) {
    int failedCases = 0;
    int ran = 0;
    for (const Case& c : cases()) {
        if (filter && !std::strstr(c.name, filter)) continue;
        ++ran;
        std::printf("[ RUN  ] %s\n", c.name);
        // Flushed before the body runs, so the name is already out if the case crashes or hangs.
        std::fflush(stdout);
        failuresInCase = 0;
        const auto start = std::chrono::steady_clock::now();
        try {
            // CaseFailed only ends the body early and adds no failure here, so whoever throws it
            // must have called recordFailure first. Other standard exceptions are recorded at this
            // handler's own line, not where they were thrown.
            c.body();
        } catch (const CaseFailed&) {
        } catch (const std::exception& e) {
            recordFailure(__FILE__, __LINE__, std::string("exception: ") + e.what());
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        std::printf("[ %s ] %s (%lld ms)\n", failuresInCase ? "FAIL" : " OK ", c.name,
                    static_cast<long long>(ms));
        std::fflush(stdout);
        if (failuresInCase) ++failedCases;
    }
    std::printf("%d of %d cases passed\n", ran - failedCases, ran);
    return failedCases == 0 && ran > 0 ? 0 : 1;
}

}  // namespace velto::test
