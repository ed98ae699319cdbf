// Clipboard, image files, known folders and text conversion, through the real system calls.
#include "check.h"
#include "test_support.h"

#include "clipboard_image.h"
#include "host/pixel_rows.h"
#include "known_folders.h"
#include "text_conversion.h"
#include "wic_image_writer.h"
#include "win32_handles.h"

#include <shlobj.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

namespace velto::host::win32 {
namespace {

// Returns a copy of the clipboard's CF_DIB block, or an empty vector when the clipboard cannot be
// opened or holds no such block. The handle still belongs to the clipboard, so it is not freed,
// and the bytes are copied out before CloseClipboard. The size comes from GlobalSize and may
// exceed the size of the record.
std::vector<uint8_t> clipboardDib() {
    std::vector<uint8_t> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        const LockedGlobal locked(data);
        const auto* begin = static_cast<const uint8_t*>(locked.data());
        if (begin) bytes.assign(begin, begin + GlobalSize(data));
    }
    CloseClipboard();
    return bytes;
}

TEST_CASE("Clipboard: CF_DIB put and read back byte-exact for w = 1 and w = 5") {
    // The clipboard needs an owning window here: after OpenClipboard(nullptr), EmptyClipboard
    // leaves no owner and SetClipboardData fails.
    const test::TestWindow owner({0, 0, 50, 50}, RGB(0, 0, 0), WS_POPUP);
    // Earlier text must go: the bitmap becomes the clipboard's only content.
    REQUIRE(OpenClipboard(owner.get()));
    EmptyClipboard();
    // Four bytes hold 'x' and its terminator as two UTF-16 units. The block must be movable for
    // SetClipboardData, which takes ownership of it on success, so it is not freed here.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(::GlobalLock(text), L"x", 4);
    GlobalUnlock(text);
    SetClipboardData(CF_UNICODETEXT, text);
    CloseClipboard();
    // Both widths need row padding: 1 pixel is 3 bytes padded to 4, and 5 pixels are 15 bytes
    // padded to 16.
    for (const int w : {1, 5}) {
        const int h = 4;
        const auto pixels = test::patternPicture(w, h);
        REQUIRE(copyImageToClipboard(owner.get(), pixels.data(), w, h, false));
        // For w = 1 this is 40 header bytes plus 4 rows of 4, 56 in all; for w = 5 it is 40 + 4 ×
        // 16 = 104.
        std::vector<uint8_t> expected(*dibSize(w, h));
        writeDib(pixels.data(), w, h, false, expected.data());
        const auto read = clipboardDib();
        // The system may round the block up; the record is at its start.
        REQUIRE(read.size() >= expected.size());
        CHECK(std::equal(expected.begin(), expected.end(), read.begin()));
        CHECK(!IsClipboardFormatAvailable(CF_UNICODETEXT));
    }
}

// A second thread keeps the clipboard open while the copy is tried. The first picture is 2 × 2 and
// the refused one 3 × 3, so a partial replacement would show in the bytes compared at the end.
TEST_CASE("Clipboard: held open by another thread for 10 attempts, false and unchanged") {
    const test::TestWindow owner({0, 0, 50, 50}, RGB(0, 0, 0), WS_POPUP);
    const auto first = test::patternPicture(2, 2);
    REQUIRE(copyImageToClipboard(owner.get(), first.data(), 2, 2, false));
    const auto before = clipboardDib();

    // Both events are manual-reset and start unsignalled. The first tells this thread that the
    // holder has made its OpenClipboard call, the second tells the holder to let go. The 5-second
    // limits keep a lost signal from hanging the run.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        OpenClipboard(nullptr);
        SetEvent(opened);
        WaitForSingleObject(release, 5000);
        CloseClipboard();
    });
    WaitForSingleObject(opened, 5000);
    const auto second = test::patternPicture(3, 3);
    const DWORD start = GetTickCount();
    const bool copied = copyImageToClipboard(owner.get(), second.data(), 3, 3, false);
    const DWORD waited = GetTickCount() - start;
    // The holder must be finished before clipboardDib is called again below, since that function
    // opens the clipboard itself and would return nothing while it is held.
    SetEvent(release);
    holder.join();
    CloseHandle(opened);
    CloseHandle(release);

    CHECK(!copied);
    // Nine gaps of 30 ms make 270 ms, and the bound leaves 20 ms below that.
    CHECK(waited >= 250);  // 10 attempts 30 ms apart, give or take the timer's grain
    CHECK(clipboardDib() == before);
}

// Decodes a file through WIC into rows from the top, 24-bit B,G,R (stride 3 × w) or, with
// withAlpha, straight 32-bit B,G,R,A (stride 4 × w).
struct Decoded {
    // The format found in the file's content, which may differ from what its name suggests.
    GUID container{};
    UINT w = 0;
    UINT h = 0;
    // Rows without padding. Despite the name it holds four bytes per pixel when decode was asked
    // for alpha.
    std::vector<uint8_t> bgr;
};

// COM must already be initialised on the calling thread. A failure at any step returns an empty
// Decoded with zero sizes, so callers see it as a mismatch rather than as an error code.
Decoded decode(const std::wstring& path, bool withAlpha = false) {
    const WICPixelFormatGUID& format =
        withAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    const UINT bytes = withAlpha ? 4 : 3;
    Decoded d;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The || chain stops at the first failing call, so no later call uses an interface pointer
    // that was not filled in.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))) ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetContainerFormat(&d.container)) || FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(frame->GetSize(&d.w, &d.h)) || FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), format, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom))) {
        return {};
    }
    // The cast comes first so that the whole product is computed in size_t. A null rectangle in
    // CopyPixels below means the whole frame.
    d.bgr.resize(size_t(d.w) * d.h * bytes);
    if (FAILED(converter->CopyPixels(nullptr, d.w * bytes, UINT(d.bgr.size()), d.bgr.data()))) {
        return {};
    }
    return d;
}

// Drops each fourth byte so that a source picture can be compared with a 24-bit decode. The length
// must be a multiple of 4, or the last step would read past the end.
std::vector<uint8_t> bgrOf(const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bgra.size(); i += 4)
        out.insert(out.end(), {bgra[i], bgra[i + 1], bgra[i + 2]});
    return out;
}

TEST_CASE("Image files: PNG exact and JPEG close through WIC, the format chosen by the flag") {
    test::TempFolder folder;
    const int w = 48;
    const int h = 32;
    // Flat blocks on the encoder's 16-pixel grid, so that the JPEG's loss stays small.
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            p[0] = x < 16 ? 200 : 30;
            p[1] = y < h / 2 ? 60 : 180;
            p[2] = 120;
            p[3] = 255;
        }
    }
    const std::wstring png = folder.path(L"shot.png");
    // The first flag says whether the input is in R,G,B,A order, the last one whether to write a
    // JPEG instead of a PNG. The result is decoded again rather than compared as file bytes, since
    // equal pictures may be compressed differently.
    REQUIRE(saveImageFile(pixels.data(), w, h, false, png, false));
    const Decoded fromPng = decode(png);
    CHECK(fromPng.container == GUID_ContainerFormatPng);
    CHECK(fromPng.bgr == bgrOf(pixels));

    // R,G,B,A input gives the same file content.
    const std::wstring rgbaPng = folder.path(L"rgba.png");
    REQUIRE(saveImageFile(test::swapRedBlue(pixels).data(), w, h, true, rgbaPng, false));
    CHECK(decode(rgbaPng).bgr == bgrOf(pixels));

    // A JPEG, even behind a ".png" name.
    const std::wstring jpg = folder.path(L"photo.png");
    REQUIRE(saveImageFile(pixels.data(), w, h, false, jpg, true));
    const auto bytes = test::readFile(jpg);
    REQUIRE(bytes.size() > 3);
    // FF D8 is the marker that starts a JPEG stream, so this looks at the content and not at the
    // extension.
    CHECK(bytes[0] == 0xFF && bytes[1] == 0xD8);
    const Decoded fromJpg = decode(jpg);
    CHECK(fromJpg.container == GUID_ContainerFormatJpeg);
    // The sizes must agree before the loop below indexes both arrays with one counter.
    REQUIRE(fromJpg.w == UINT(w) && fromJpg.h == UINT(h));
    const auto expected = bgrOf(pixels);
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        worst = std::max(worst, std::abs(int(fromJpg.bgr[i]) - int(expected[i])));
    }
    // The bound is for the worst single channel value, not an average. The note gives the measured
    // error when it is exceeded.
    if (!CHECK(worst <= 40)) test::note("largest JPEG error " + std::to_string(worst));

    // Only the two files asked for: no temporary file is left beside them.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(jpg.substr(0, jpg.rfind(L'\\')))) {
        (void)entry;
        ++files;
    }
    // These are shot.png, rgba.png and photo.png.
    CHECK_EQ(files, 3);
}

TEST_CASE("Image files: a PNG keeps every alpha level, a JPEG lays them over white") {
    test::TempFolder folder;
    // One row per alpha level 0, 1, 128, 255 over columns of premultiplied colour.
    const int w = 3;
    const std::vector<uint8_t> alphas = {0, 1, 128, 255};
    const int h = int(alphas.size());
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            const uint8_t a = alphas[size_t(y)];
            // Premultiplied colour must not exceed its alpha. With a = 128 the three columns hold
            // 0, 64 and 128; with a = 1 they hold 0, 0 and 1, because the division rounds down.
            p[0] = uint8_t(a * x / 2);  // blue: none, half, full
            p[1] = 0;
            p[2] = a;  // red: full
            p[3] = a;
        }
    }
    const std::wstring png = folder.path(L"clear.png");
    REQUIRE(saveImageFile(pixels.data(), w, h, false, png, false));
    const auto bytes = test::readFile(png);
    REQUIRE(bytes.size() > 25);
    // Offset 25 follows the 8-byte signature, the chunk's length and type (8), width and height
    // (8) and the bit depth (1).
    CHECK_EQ(int(bytes[25]), 6);  // colour type RGBA in the header
    const Decoded read = decode(png, true);
    REQUIRE(read.w == UINT(w));
    REQUIRE(read.h == UINT(h));
    std::vector<uint8_t> expected(pixels.size());
    // PNG stores straight alpha, so the premultiplied input has to be converted before it is
    // compared with the file.
    straightBgra(pixels.data(), w, h, false, expected.data());
    CHECK(read.bgr == expected);
    // With w = 3 the index is 4 × 5 + 2 = 22: row 1, column 2, red byte. Premultiplied red 1 at
    // alpha 1 becomes 255. This fixes one value independently of the comparison above, whose
    // expected bytes come from straightBgra itself.
    CHECK_EQ(int(expected[4 * (w + 2) + 2]), 255);  // alpha 1: red is still full

    // A JPEG cannot keep alpha: a transparent picture comes out white, not black.
    const std::vector<uint8_t> clear(16 * 16 * 4, 0);
    const std::wstring jpg = folder.path(L"clear.jpg");
    REQUIRE(saveImageFile(clear.data(), 16, 16, false, jpg, true));
    const Decoded flat = decode(jpg);
    // Also guards the next line, which would dereference the end iterator if decoding had failed
    // and left the vector empty.
    REQUIRE(flat.bgr.size() == size_t(16 * 16 * 3));
    // Alpha 0 over white is 255 in each channel; the margin of 5 allows for JPEG loss.
    CHECK(*std::min_element(flat.bgr.begin(), flat.bgr.end()) >= 250);
}

TEST_CASE("Image files: a missing folder or a read-only file gives false and harms nothing") {
    test::TempFolder folder;
    const auto pixels = test::patternPicture(4, 4);
    const std::wstring missing = folder.path(L"missing\\shot.png");
    CHECK(!saveImageFile(pixels.data(), 4, 4, false, missing, false));
    // The failed save must not have created the folder either.
    CHECK(!std::filesystem::exists(std::filesystem::path(missing).parent_path()));

    const std::wstring locked = folder.path(L"locked.png");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    REQUIRE(test::writeFile(locked, old));
    // The existing file has known content, so the checks below can tell a refused write from one
    // that truncated or replaced it.
    REQUIRE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    CHECK(!saveImageFile(pixels.data(), 4, 4, false, locked, false));
    CHECK(test::readFile(locked) == old);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(L"."))) {
        (void)entry;
        ++files;
    }
    // Just locked.png: a temporary file left by the failed save would raise the count.
    CHECK_EQ(files, 1);

    // An empty picture is refused rather than written as a broken file.
    CHECK(!saveImageFile(pixels.data(), 0, 4, false, folder.path(L"empty.png"), false));
}

// The folders come back as UTF-8 and are widened again before they reach the file system. In the
// invalid-sequence check the literal is split after \xFF because a hex escape would otherwise take
// the following b as another digit.
TEST_CASE("Known folders and text conversion") {
    const std::string pictures = knownFolderUtf8(FOLDERID_Pictures);
    const std::string videos = knownFolderUtf8(FOLDERID_Videos);
    CHECK(!pictures.empty());
    CHECK(!videos.empty());
    // Tells a real lookup by folder ID from one that gives the same path for both.
    CHECK(pictures != videos);
    CHECK(std::filesystem::is_directory(std::filesystem::path(utf8ToWide(pictures))));

    CHECK(utf8ToWide("").empty());
    // Covers a two-byte sequence that becomes one UTF-16 unit and a four-byte sequence that
    // becomes a surrogate pair.
    CHECK(utf8ToWide("Capture \xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7") ==
          L"Capture \u00e9t\u00e9 \U0001F4F7");
    // An invalid sequence becomes the replacement character instead of failing.
    CHECK(utf8ToWide("a\xFF"
                     "b") == L"a\uFFFDb");
    CHECK(wideToUtf8(L"\u00e9") == "\xC3\xA9");
    // The two directions differ on bad input: this one gives an empty string, while utf8ToWide
    // substitutes a character and keeps the rest.
    CHECK(wideToUtf8(std::wstring(1, wchar_t(0xD800))).empty());  // a lone surrogate
}

}  // namespace
}  // namespace velto::host::win32
