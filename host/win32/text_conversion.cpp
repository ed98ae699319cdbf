/*
 * Converts text between UTF-8 and UTF-16 with two system calls each way: the first measures, the
 * second fills a string of that size.
 */
#include "text_conversion.h"

#include <windows.h>

#include <climits>

namespace velto::host::win32 {

std::wstring utf8ToWide(std::string_view text) {
    // The system calls take int lengths, so longer text gives an empty string.
    if (text.empty() || text.size() > size_t(INT_MAX)) return {};
    const int size = int(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(size_t(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
    return wide;
}

std::string wideToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > size_t(INT_MAX)) return {};
    const int size = int(text.size());
    // With this flag a lone surrogate makes the measuring call return 0, so the result is empty.
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size,
                                           nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string utf8(size_t(needed), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, utf8.data(), needed,
                        nullptr, nullptr);
    return utf8;
}

}  // namespace velto::host::win32
