#include "single_instance_mutex.h"

#include <algorithm>

#include <string_view>

namespace velto::host::win32 {
namespace {

struct Search {
    std::wstring_view classPrefix;
    std::wstring_view title;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    wchar_t text[256] = {};
    const int titleLength = GetWindowTextW(window, text, 256);
    if (std::wstring_view(text, size_t(std::max(titleLength, 0))) != search->title) return TRUE;
    const int classLength = GetClassNameW(window, text, 256);
    if (!std::wstring_view(text, size_t(std::max(classLength, 0)))
             .starts_with(search->classPrefix)) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

}  // namespace

bool SingleInstanceMutex::claim(const wchar_t* classPrefix, const wchar_t* title) {
    mutex_.reset(CreateMutexW(nullptr, TRUE, kName));
    if (!mutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return true;
    mutex_.reset();
    // The first copy may still be starting, with no window yet: then nothing is shown. Not waiting
    // for it to act on the show: a busy first copy must not hang this one.
    Search search{classPrefix, title};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    if (const HWND running = search.found) {
        ShowWindowAsync(running, IsIconic(running) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(running);
    }
    return false;
}

}  // namespace velto::host::win32
