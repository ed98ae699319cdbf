#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velto::test {

// A fresh folder under the temporary folder, removed with its files at the end of the scope.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::wstring path(const std::wstring& name) const { return folder_ + L"\\" + name; }

private:
    std::wstring folder_;
};

std::vector<uint8_t> readFile(const std::wstring& path);
bool writeFile(const std::wstring& path, const std::vector<uint8_t>& bytes);

// A w × h B,G,R,A picture whose every pixel differs from its neighbours.
std::vector<uint8_t> patternPicture(int w, int h);
// The same picture with red and blue swapped: R,G,B,A.
std::vector<uint8_t> swapRedBlue(std::vector<uint8_t> pixels);

// A plain visible top-level window of the given colour, destroyed with the object.
class TestWindow {
public:
    static constexpr wchar_t kClassName[] = L"VELTO_TEST_WINDOW";

    TestWindow(RECT r, COLORREF colour, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0,
               const wchar_t* title = L"velto test");
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
    HBRUSH brush_ = nullptr;
};

// Handles the messages waiting for this thread's windows.
void pumpMessages(int milliseconds = 50);

}  // namespace velto::test
