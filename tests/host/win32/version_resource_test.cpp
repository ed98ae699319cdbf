// The program's resources, linked into this test program from the same .rc file.
#include "check.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace velto::host::win32 {
namespace {

// The resources are read back from the running executable, so the linked result is tested and not
// the .rc text.
TEST_CASE("Resources: version 1.0.2.2, text 1.0.2+2, icon 101, per-monitor DPI v2 manifest") {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
    REQUIRE(size > 0);
    std::vector<uint8_t> info(size);
    REQUIRE(GetFileVersionInfoW(self, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into the info buffer, which must therefore outlive fixed,
    // text and name.
    REQUIRE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half packs two 16-bit numbers, high word first: 0x00010000 is 1.0 and 0x00020002 is
    // 2.2, together 1.0.2.2.
    CHECK_EQ(fixed->dwFileVersionMS, DWORD(0x00010000));
    CHECK_EQ(fixed->dwFileVersionLS, DWORD(0x00020002));
    for (const wchar_t* key : {L"\\StringFileInfo\\040904b0\\ProductVersion",
                               L"\\StringFileInfo\\040904b0\\FileVersion"}) {
        wchar_t* text = nullptr;
        REQUIRE(VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&text), &length));
        CHECK(std::wstring(text) == L"1.0.2+2");
    }
    wchar_t* name = nullptr;
    REQUIRE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\OriginalFilename",
                           reinterpret_cast<void**>(&name), &length));
    CHECK(std::wstring(name) == L"velto_capture.exe");

    CHECK(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)) != nullptr);

    // Type 24 is RT_MANIFEST, and id 1 is the manifest the system applies to an executable when it
    // starts a process.
    const HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    REQUIRE(manifest);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
    // Resource data has no terminating zero, so the view takes its length from SizeofResource.
    const std::string_view xml(text, SizeofResource(nullptr, manifest));
    CHECK(xml.find("<dpiAwareness") != std::string_view::npos);
    CHECK(xml.find(">PerMonitorV2<") != std::string_view::npos);
    CHECK(xml.find("level=\"asInvoker\"") != std::string_view::npos);
}

}  // namespace
}  // namespace velto::host::win32
