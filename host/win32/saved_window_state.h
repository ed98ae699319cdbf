#pragma once

#include <windows.h>

namespace velto::host::win32 {

// The normal shape of the main window, kept while it is hidden or covers an area.
struct SavedWindowState {
    LONG_PTR style = 0;
    LONG_PTR extendedStyle = 0;
    WINDOWPLACEMENT placement{};

    static SavedWindowState read(HWND window);
};

// The show command that brings a saved window back into view: a window that was hidden or
// minimised comes back restored, maximised if it was maximised before being minimised; any other
// command is kept.
UINT shownCommand(UINT savedShowCommand, UINT savedFlags);

}  // namespace velto::host::win32
