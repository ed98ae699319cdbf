#pragma once

#include "win32_handles.h"

#include <windows.h>

namespace velto::host::win32 {

// One copy of the program per session: the first start owns the named mutex for its whole life;
// a later start finds the first copy's main window, brings it to the front and ends.
class SingleInstanceMutex {
public:
    static constexpr wchar_t kName[] = L"VELTO_CAPTURE_SINGLE";

    // True for the first copy. False when another copy holds the mutex; its window (the top-level
    // window with that title whose class name begins with classPrefix, so that a folder window of
    // the same name is not taken for it) has then been restored if minimised and brought to the
    // front, if it was found.
    bool claim(const wchar_t* classPrefix, const wchar_t* title);

private:
    UniqueHandle mutex_;
};

}  // namespace velto::host::win32
