#pragma once

#include <windows.h>

#include <optional>

namespace velto::host::win32 {

// Whether the user chose dark apps ("AppsUseLightTheme" 0 in the current user's Personalize
// key); empty when the value cannot be read.
std::optional<bool> appsUseDarkTheme();

// Gives the window's title bar the apps' theme; a title bar whose theme cannot be read is left as
// it is. Applied at creation and again on WM_DWMCOLORIZATIONCOLORCHANGED.
void applyTitleBarTheme(HWND window);

}  // namespace velto::host::win32
