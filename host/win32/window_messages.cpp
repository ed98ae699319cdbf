/*
 * Offers a message to the shaper first and to the hotkeys only when the shaper returns no value;
 * an answer of 0 still counts as handled.
 */
#include "window_messages.h"

namespace velto::host::win32 {

bool routeMainWindowMessage(const MSG& msg, MainWindowShaper& shaper, HotkeyRegistry& hotkeys,
                            LRESULT* result) {
    std::optional<LRESULT> handled = shaper.handleMessage(msg.message, msg.wParam, msg.lParam);
    if (!handled) handled = hotkeys.handleMessage(msg.message, msg.wParam);
    if (!handled) return false;
    if (result) *result = *handled;
    return true;
}

}  // namespace velto::host::win32
