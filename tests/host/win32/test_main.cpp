// The Windows backend's tests, run under Wine by scripts/test-windows.sh. The first argument, if
// any, runs only the cases whose names contain it; "--single-instance-probe" makes this program
// the second copy of the single-instance test.
#include "check.h"

#include <windows.h>

#include <objbase.h>

#include <cstring>

namespace velto::host::win32 {
int singleInstanceProbe();
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--single-instance-probe") == 0) {
        return velto::host::win32::singleInstanceProbe();
    }
    // As in the program: COM in a single-threaded apartment on the main thread.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const int result = velto::test::runCases(argc > 1 ? argv[1] : nullptr);
    CoUninitialize();
    return result;
}
