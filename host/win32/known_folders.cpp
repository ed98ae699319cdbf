#include "known_folders.h"

#include "text_conversion.h"
#include "win32_handles.h"

#include <shlobj.h>

namespace velto::host::win32 {

std::string knownFolderUtf8(REFKNOWNFOLDERID folder) {
    PWSTR raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(folder, 0, nullptr, &raw);
    // The shell's string is ours to free whether or not the call succeeded.
    const UniqueCoTaskString path(raw);
    if (FAILED(result) || !path) return {};
    return wideToUtf8(path.get());
}

}  // namespace velto::host::win32
