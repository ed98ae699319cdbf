// Writes the clipboard's CF_DIB picture as a bitmap file, for the Windows program's test under
// Wine to compare with the screen: clipboard_to_bmp.exe OUT.bmp. Exits with 1 when the clipboard
// holds no bitmap or the file cannot be written.
#include <windows.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2 || !OpenClipboard(nullptr)) return 1;
    std::vector<unsigned char> dib;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        if (const auto* bytes = static_cast<const unsigned char*>(GlobalLock(data))) {
            dib.assign(bytes, bytes + GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return 1;
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = DWORD(sizeof file + dib.size());
    file.bfOffBits = DWORD(sizeof file + info->biSize);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                         std::fwrite(dib.data(), dib.size(), 1, out) == 1;
    return std::fclose(out) == 0 && written ? 0 : 1;
}
