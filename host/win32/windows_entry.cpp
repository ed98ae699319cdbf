#include "windows_entry.h"

#include "console_attach.h"
#include "single_instance_mutex.h"
#include "win32_handles.h"

namespace velto::host::win32 {

bool enterProcess(const wchar_t* title) {
    // The toolkit's main window class is its own, so the first copy's window is found by its title.
    static SingleInstanceMutex single;
    if (!single.claim(nullptr, title)) return false;
    attachConsole();
    static const ComApartment com(COINIT_APARTMENTTHREADED);
    return true;
}

}  // namespace velto::host::win32
