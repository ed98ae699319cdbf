#pragma once

namespace velto::host::win32 {

// A GUI program has no console: its standard output and error go to the parent's console when it
// has one, or to a new console of its own while a debugger is attached. Silent otherwise.
void attachConsole();

}  // namespace velto::host::win32
