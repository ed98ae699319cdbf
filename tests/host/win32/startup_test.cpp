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
    return mutex.claim() ? 0 : 3;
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
    // This process's window keeps being served meanwhile.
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

TEST_CASE("Single instance: a second process sees the mutex and leaves the first window alone") {
    {
        SingleInstanceMutex first;
        REQUIRE(first.claim());
        // The running copy shows itself once its socket has the request and no capture is under
        // way: the second process must not restore it behind a capture's back.
        const test::TestWindow window({100, 100, 400, 300}, RGB(0, 0, 0),
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, kProbeTitle);
        ShowWindow(window.get(), SW_MINIMIZE);
        test::pumpMessages(100);
        REQUIRE(IsIconic(window.get()));
        CHECK_EQ(runProbe(), DWORD(3));
        test::pumpMessages(100);
        CHECK(IsIconic(window.get()));
    }
    // Released with the first copy: the next start is a first copy again.
    CHECK_EQ(runProbe(), DWORD(0));
}

}  // namespace
}  // namespace velto::host::win32
