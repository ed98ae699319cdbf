#pragma once

#include "win32_handles.h"

#include <windows.h>

namespace velto::host::win32 {

// One copy of the program per session: the first start owns the named mutex for its whole life,
// so that an installer can tell that the program runs. A later start hands its request to the
// first copy over the local socket, like on Linux, so a plain start waits for a capture under
// way instead of showing the window mid-capture.
class SingleInstanceMutex {
public:
    static constexpr wchar_t kName[] = L"VELTO_CAPTURE_SINGLE";

    // True for the first copy. False when another copy holds the mutex; that copy may then take
    // the foreground, which the system grants only to the process the user just started.
    bool claim();

private:
    UniqueHandle mutex_;
};

}  // namespace velto::host::win32
