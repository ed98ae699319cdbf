#include "version_resource.h"

// The program's version, kept in the executable file itself as UTF-16LE "ProductVersion" followed
// by its value, the way version records store it, so that it can be read back from the file.
namespace velto::host {

[[gnu::used]] alignas(4) extern const
    char16_t productVersionRecord[] = u"ProductVersion\0\0" VELTO_VERSION_TEXT;

}  // namespace velto::host
