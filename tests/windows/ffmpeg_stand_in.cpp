// Stands in for ffmpeg.exe in the Windows program's tests under Wine, where no Windows ffmpeg can
// be had. It appends its arguments, one call a line and tab-separated, to calls.txt beside itself,
// and answers as ffmpeg does with the files made beforehand by the Linux ffmpeg, also beside it:
// - a device listing prints one microphone and exits with 1;
// - a recording (gdigrab or ddagrab input) writes sample.mp4 as its output, reports a frame and
//   runs until "q" arrives on its standard input or the input closes;
// - a thumbnail (an image output) writes sample.jpg;
// - anything else (joining, adding the sound) writes sample.mp4 as its output at once.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(n);
    return std::filesystem::path(path).parent_path();
}

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

bool has(const std::vector<std::wstring>& args, const std::wstring& part) {
    for (const std::wstring& a : args)
        if (a.find(part) != std::wstring::npos) return true;
    return false;
}

bool endsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool copyTo(const std::filesystem::path& from, const std::wstring& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

void waitForQuit() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, nullptr) && read == 1)
        if (c == 'q') return;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(argv + 1, argv + count);
    LocalFree(argv);
    const std::filesystem::path folder = ownFolder();
    {
        std::ofstream calls(folder / L"calls.txt", std::ios::app | std::ios::binary);
        for (size_t i = 0; i < args.size(); ++i) calls << (i ? "\t" : "") << utf8(args[i]);
        calls << "\n";
    }
    if (has(args, L"-list_devices")) {
        std::fprintf(stderr, "[dshow @ 0000000000000000] \"Stand-in microphone\" (audio)\n");
        return 1;
    }
    if (args.empty()) return 1;
    const std::wstring& output = args.back();
    if (endsWith(output, L".jpg") || endsWith(output, L".png"))
        return copyTo(folder / L"sample.jpg", output) ? 0 : 1;
    if (!copyTo(folder / L"sample.mp4", output)) return 1;
    if (has(args, L"gdigrab") || has(args, L"ddagrab")) {
        std::fprintf(stderr, "frame=    1 fps=0.0 q=0.0 size=       1kB time=00:00:00.03\r");
        std::fflush(stderr);
        waitForQuit();
    }
    return 0;
}
