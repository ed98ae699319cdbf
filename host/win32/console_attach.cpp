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

}  // namespace

void attachConsole() {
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
