// The single-instance mutex as a second process sees it.
#include "check.h"
#include "test_support.h"

#include "single_instance_mutex.h"

#include <windows.h>

#include <string>

namespace velto::host::win32 {

constexpr wchar_t kProbeTitle[] = L"velto single instance";

// The second copy: run as "win32_host_test --single-instance-probe". 0 when it was the first copy,
// 3 when another holds the mutex.
int singleInstanceProbe() {
    SingleInstanceMutex mutex;
    return mutex.claim(L"VELTO_TEST", kProbeTitle) ? 0 : 3;
}

namespace {

DWORD runProbe() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --single-instance-probe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return DWORD(-1);
    }
    // The probe restores this process's window: its messages must be handled meanwhile.
    const DWORD end = GetTickCount() + 30000;
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT) !=
               WAIT_OBJECT_0 &&
           GetTickCount() < end) {
        test::pumpMessages(0);
    }
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST_CASE("Single instance: a second process sees the mutex and restores the first window") {
    {
        SingleInstanceMutex first;
        REQUIRE(first.claim(L"VELTO_TEST", kProbeTitle));
        const test::TestWindow window({100, 100, 400, 300}, RGB(0, 0, 0),
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, kProbeTitle);
        ShowWindow(window.get(), SW_MINIMIZE);
        // A window of the same title but another class, in front of it, is not the one.
        const HWND impostor =
            CreateWindowExW(0, L"STATIC", kProbeTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100,
                            200, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(impostor, SW_MINIMIZE);
        test::pumpMessages(100);
        REQUIRE(IsIconic(window.get()));
        CHECK_EQ(runProbe(), DWORD(3));
        test::pumpMessages(100);
        CHECK(!IsIconic(window.get()));
        CHECK(IsWindowVisible(window.get()));
        CHECK(IsIconic(impostor));
        DestroyWindow(impostor);
    }
    // Released with the first copy: the next start is a first copy again.
    CHECK_EQ(runProbe(), DWORD(0));
}

}  // namespace
}  // namespace velto::host::win32
