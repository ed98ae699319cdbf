#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace velto::host::win32 {

// The current user's known folder (FOLDERID_Pictures, FOLDERID_Videos, ...) as a UTF-8 path;
// empty when the shell cannot resolve it.
std::string knownFolderUtf8(REFKNOWNFOLDERID folder);

}  // namespace velto::host::win32
