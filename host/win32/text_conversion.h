#pragma once

#include <string>
#include <string_view>

namespace velto::host::win32 {

// UTF-8 text of the channel to UTF-16 for the system calls. Invalid sequences become U+FFFD, the
// system's default rule; never fails.
std::wstring utf8ToWide(std::string_view text);

// UTF-16 from the system to UTF-8. Strict: text that is not valid UTF-16 gives nothing.
std::string wideToUtf8(std::wstring_view text);

}  // namespace velto::host::win32
