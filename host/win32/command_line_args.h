#pragma once

#include <string>
#include <vector>

namespace velto::host::win32 {

// The arguments of a wide command line (the program first) as UTF-8. The C runtime's narrow argv
// goes through the ANSI code page and loses every character outside it, such as those of a file
// "Open with" hands over.
std::vector<std::string> utf8Arguments(const wchar_t* commandLine);

}  // namespace velto::host::win32
