#pragma once

#include <QString>

namespace velto {

// The platform's file names; the build compiles linux_platform.cpp or windows_platform.cpp.

// What a program file's name ends with: ".exe" on Windows, nothing on Linux.
QString executableSuffix();
// What the installers offered for download end with: "-Installation.exe" or "-Installation.deb".
QString installerSuffix();

}  // namespace velto
