/*
 * Reads the user's app theme from the registry and passes it to the compositor as a window
 * attribute.
 */
#include "title_bar_theme.h"

#include <dwmapi.h>

namespace velto::host::win32 {
namespace {

constexpr DWORD kImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

}  // namespace

std::optional<bool> appsUseDarkTheme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The stored value means light, so it is inverted: 0 gives true, 1 false.
    return light == 0;
}

void applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = appsUseDarkTheme();
    if (!dark) return;
    // The attribute is a four-byte BOOL, so a C++ bool would have the wrong size.
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &value, sizeof value);
}

}  // namespace velto::host::win32
