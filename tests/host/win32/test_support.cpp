/*
 * Gives tests throwaway folders, whole-file reads and writes, a computed picture, coloured
 * top-level windows and a message pump. A window's colour travels as a brush handle: the
 * constructor creates it and stores it in the window's user data, and the window procedure fills
 * the client area with it on WM_ERASEBKGND. Posted messages reach a window only while its own
 * thread retrieves them, so tests run the pump between an action and the check of its effect.
 */
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velto::test {

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    // The process id keeps test programs running at the same time apart, the counter the folders
    // within one run.
    folder_ = std::wstring(base) + L"velto-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter);
    std::filesystem::create_directories(folder_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Windows refuses to delete a read-only file, so attributes are reset before remove_all.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) {
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<uint8_t> readFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> patternPicture(int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The casts wrap modulo 256. Pixel (1, 2) gets B 47, G 103, R 171; at x = 7 blue would
            // be 287 and becomes 31.
            p[0] = uint8_t(x * 40 + 7);
            p[1] = uint8_t(y * 50 + 3);
            p[2] = uint8_t(x * 13 + y * 29 + 100);
            p[3] = 255;  // opaque, as every grab gives them
        }
    }
    return pixels;
}

std::vector<uint8_t> swapRedBlue(std::vector<uint8_t> pixels) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

namespace {

// Paints the window with the brush kept in its user data.
LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) {
        auto brush = reinterpret_cast<HBRUSH>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (brush) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
            // Non-zero tells the system that the background is done.
            return 1;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

const wchar_t* testWindowClass() {
    // The static initialiser registers the class once, on first use; registering the same name
    // again would fail.
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = testWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = TestWindow::kClassName;
        RegisterClassW(&wc);
        return TestWindow::kClassName;
    }();
    return name;
}

}  // namespace

TestWindow::TestWindow(RECT r, COLORREF colour, DWORD style, DWORD exStyle, const wchar_t* title)
    : brush_(CreateSolidBrush(colour)) {
    window_ =
        CreateWindowExW(exStyle, testWindowClass(), title, style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Erasing during creation finds no brush yet, so the window is invalidated and repainted once
    // the brush is stored.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
}

TestWindow::~TestWindow() {
    // The window goes first because its procedure still paints with the brush.
    if (window_) DestroyWindow(window_);
    if (brush_) DeleteObject(brush_);
}

void pumpMessages(int milliseconds) {
    const DWORD end = GetTickCount() + DWORD(milliseconds);
    // The body runs before the time is tested, so pumpMessages(0) still empties the queue once.
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (GetTickCount() < end);
}

}  // namespace velto::test
