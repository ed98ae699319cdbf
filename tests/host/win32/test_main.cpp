// The Windows backend's tests, run under Wine by scripts/test-windows.sh. The first argument, if
// any, runs only the cases whose names contain it.
#include "check.h"

#include <windows.h>

#include <objbase.h>

int main(int argc, char** argv) {
    // As in the program: COM in a single-threaded apartment on the main thread.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const int result = velto::test::runCases(argc > 1 ? argv[1] : nullptr);
    CoUninitialize();
    return result;
}
