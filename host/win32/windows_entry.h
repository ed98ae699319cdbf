#pragma once

// What the program does on Windows before the toolkit starts; no system header, so the shared
// entry can call it.

#include <string>
#include <vector>

namespace velto::host::win32 {

// Sends standard output and error to the parent's console when they go nowhere yet, so that the
// answers to --help, --version and a bad option are seen. First thing in the program.
void prepareConsole();

// The program's arguments, the program first, read from the wide command line as UTF-8.
std::vector<std::string> programArguments();

// Initialises COM on the main thread (single-threaded apartment) and claims the single-instance
// mutex, both for the process's whole life. False when another copy runs.
bool enterProcess();

}  // namespace velto::host::win32
