#pragma once

// What the program does on Windows before the toolkit starts; no system header, so the shared
// entry can call it.

namespace velto::host::win32 {

// Sends standard output and error to a console when there is one to use, initialises COM on the
// main thread (single-threaded apartment) and claims the single-instance mutex, all for the
// process's whole life. False when another copy runs: its main window, titled title, has been
// brought to the front and this copy should exit with code 0.
bool enterProcess(const wchar_t* title);

}  // namespace velto::host::win32
