/*
 * Snapshots a window's styles and placement, and picks the command that shows it again.
 */
#include "saved_window_state.h"

namespace velto::host::win32 {

SavedWindowState SavedWindowState::read(HWND window) {
    SavedWindowState state;
    state.style = GetWindowLongPtrW(window, GWL_STYLE);
    state.extendedStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // GetWindowPlacement needs the length set beforehand.
    state.placement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(window, &state.placement);
    return state;
}

UINT shownCommand(UINT savedShowCommand, UINT savedFlags) {
    switch (savedShowCommand) {
        case SW_HIDE:
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            // A minimised window's show command no longer tells whether it was maximised; this
            // flag does.
            return (savedFlags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        default:
            return savedShowCommand;
    }
}

}  // namespace velto::host::win32
