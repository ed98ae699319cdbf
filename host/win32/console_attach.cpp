#include "console_attach.h"

#include <windows.h>

#include <io.h>
#include <cstdio>

namespace velto::host::win32 {
namespace {

// Points stream (descriptor fd) at the console; when that fails, at whatever standard output
// reaches.
void reopenOnConsole(FILE* stream, int fd) {
    FILE* reopened = nullptr;
    if (_wfreopen_s(&reopened, L"CONOUT$", L"w", stream) != 0) _dup2(_fileno(stdout), fd);
}

// True when the handle already leads somewhere: a file or a pipe the parent handed over.
bool leadsSomewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attachConsole() {
    // Redirected output ("velto_capture --version > file") stays where the parent sent it.
    if (leadsSomewhere(STD_OUTPUT_HANDLE) && leadsSomewhere(STD_ERROR_HANDLE)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        reopenOnConsole(stdout, 1);
        reopenOnConsole(stderr, 2);
        return;
    }
    if (!IsDebuggerPresent() || !AllocConsole()) return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
}

}  // namespace velto::host::win32
