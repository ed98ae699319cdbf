/*
 * Moves the foreground and keyboard focus to a window, by one of two paths.
 */
#include "window_focus.h"

namespace velto::host::win32 {

void forceForeground(HWND window) {
    const HWND foreground = GetForegroundWindow();
    const DWORD ours = GetCurrentThreadId();
    const DWORD theirs = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    if (foreground && theirs != ours) {
        AttachThreadInput(ours, theirs, TRUE);
        SetForegroundWindow(window);
        SetFocus(window);
        // Joined threads share focus and key state, so the join ends right after the switch.
        AttachThreadInput(ours, theirs, FALSE);
        return;
    }
    SetForegroundWindow(window);
    SetFocus(window);
}

}  // namespace velto::host::win32
