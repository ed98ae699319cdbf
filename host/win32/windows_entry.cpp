/*
 * Runs the start-up steps for the console, the arguments and the process-wide state.
 */
#include "windows_entry.h"

#include "command_line_args.h"
#include "console_attach.h"
#include "single_instance_mutex.h"
#include "win32_handles.h"

namespace velto::host::win32 {

void prepareConsole() {
    attachConsole();
}

std::vector<std::string> programArguments() {
    return utf8Arguments(GetCommandLineW());
}

bool enterProcess() {
    static SingleInstanceMutex single;
    const bool first = single.claim();
    // COM is initialised for a later copy too; being constructed last, it is closed before the
    // mutex.
    static const ComApartment com(COINIT_APARTMENTTHREADED);
    return first;
}

}  // namespace velto::host::win32
