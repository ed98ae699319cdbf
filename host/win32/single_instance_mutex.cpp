#include "single_instance_mutex.h"

namespace velto::host::win32 {

bool SingleInstanceMutex::claim(const wchar_t* windowClass, const wchar_t* title) {
    mutex_.reset(CreateMutexW(nullptr, TRUE, kName));
    if (!mutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return true;
    mutex_.reset();
    // The first copy may still be starting, with no window yet: then nothing is shown. Not waiting
    // for it to act on the show: a busy first copy must not hang this one.
    if (const HWND running = FindWindowW(windowClass, title)) {
        ShowWindowAsync(running, IsIconic(running) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(running);
    }
    return false;
}

}  // namespace velto::host::win32
