#include "windows_entry.h"

#include "console_attach.h"
#include "single_instance_mutex.h"
#include "win32_handles.h"

namespace velto::host::win32 {

bool enterProcess(const wchar_t* title) {
    // The toolkit names its window classes "Qt<version>..."; with the title they tell the first
    // copy's main window from, say, a folder window of the same name.
    static SingleInstanceMutex single;
    if (!single.claim(L"Qt", title)) return false;
    attachConsole();
    static const ComApartment com(COINIT_APARTMENTTHREADED);
    return true;
}

}  // namespace velto::host::win32
