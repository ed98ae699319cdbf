/*
 * Uses a named mutex to tell whether this start is the first; failing to create it counts as
 * first.
 */
#include "single_instance_mutex.h"

namespace velto::host::win32 {

bool SingleInstanceMutex::claim() {
    mutex_.reset(CreateMutexW(nullptr, TRUE, kName));
    if (!mutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return true;
    mutex_.reset();
    AllowSetForegroundWindow(ASFW_ANY);
    return false;
}

}  // namespace velto::host::win32
