/*
 * Splits a command line by the shell's quoting rules and converts each argument to UTF-8; the list
 * is empty when the split fails.
 */
#include "command_line_args.h"

#include "text_conversion.h"

#include <windows.h>

#include <shellapi.h>

namespace velto::host::win32 {

std::vector<std::string> utf8Arguments(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(commandLine, &count);
    if (!wide) return arguments;
    arguments.reserve(size_t(count));
    for (int i = 0; i < count; ++i) arguments.push_back(wideToUtf8(wide[i]));
    // The pointer array and its strings share one allocation, freed by this single call.
    LocalFree(wide);
    return arguments;
}

}  // namespace velto::host::win32
