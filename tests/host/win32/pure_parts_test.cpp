// The parts of the backend that are plain computation, checked on given values: what Wine cannot
// show (cloaked windows, extended frame bounds) is reached through them.
#include "check.h"
#include "test_support.h"

#include "command_line_args.h"
#include "host/pixel_rows.h"
#include "host/wav_file_writer.h"
#include "window_list_filter.h"

#include <windows.h>

#include <mmreg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velto::host::win32 {
namespace {

// Little-endian, as both the DIB and the WAV header store their fields. The four bytes must lie
// inside the vector.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The buffer gets exactly the size dibSize reports, and writeDib fills it through a bare pointer.
// The dimensions must be ones for which dibSize has a value.
std::vector<uint8_t> dibOf(const std::vector<uint8_t>& pixels, int w, int h, bool rgba) {
    std::vector<uint8_t> out(*dibSize(w, h));
    writeDib(pixels.data(), w, h, rgba, out.data());
    return out;
}

// The first argument is the program's own path and is kept in the result. Quotes are removed,
// while the spaces inside them stay, so a quoted path remains one argument.
TEST_CASE("Command line: the wide command line's arguments as UTF-8, outside any code page") {
    struct Case {
        const wchar_t* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        // "Open with" on a file named in Japanese and Greek, which no ANSI code page holds both of.
        {L"\"C:\\Program Files\\velto_capture.exe\" \"C:\\Users\\Zo\u00eb\\\u5199\u771f "
         L"\u03b1.png\"",
         {"C:\\Program Files\\velto_capture.exe",
          "C:\\Users\\Zo\xc3\xab\\\xe5\x86\x99\xe7\x9c\x9f \xce\xb1.png"}},
        {L"velto_capture.exe --screenshot=rect --delay=3",
         {"velto_capture.exe", "--screenshot=rect", "--delay=3"}},
        // Emoji beyond the basic plane come as surrogate pairs.
        {L"v.exe \U0001F4F7.png", {"v.exe", "\xf0\x9f\x93\xb7.png"}},
    };
    for (const Case& c : cases) CHECK(utf8Arguments(c.line) == c.arguments);
}

TEST_CASE("CF_DIB record: header fields and bottom-up padded rows for w = 1 and w = 5") {
    // The stride is the row of 3-byte pixels rounded up to a multiple of 4: 3 becomes 4 for w = 1,
    // and 15 becomes 16 for w = 5.
    struct Case {
        int w;
        uint32_t stride;
    };
    for (const Case c : {Case{1, 4}, Case{5, 16}}) {
        const int h = 3;
        const auto pixels = test::patternPicture(c.w, h);
        const auto dib = dibOf(pixels, c.w, h, false);
        // 52 bytes for w = 1 and 88 for w = 5. It has to hold before the fixed offsets below are
        // read.
        REQUIRE(dib.size() == 40 + h * c.stride);
        // Header size, width and height. The positive height is what marks the rows as stored from
        // the bottom up.
        const uint32_t expectedHeader[] = {40, uint32_t(c.w), uint32_t(h)};
        for (int i = 0; i < 3; ++i) CHECK_EQ(u32At(dib, size_t(i) * 4), expectedHeader[i]);
        // Two 16-bit fields read as one 32-bit value: the planes are in the low half, the bits per
        // pixel in the high half.
        CHECK_EQ(u32At(dib, 12), 1u | 24u << 16);  // planes 1, 24 bits
        CHECK_EQ(u32At(dib, 16), 0u);              // uncompressed
        CHECK_EQ(u32At(dib, 20), h * c.stride);
        // The last four header fields: horizontal and vertical resolution, colours used and
        // colours important.
        for (size_t at = 24; at < 40; at += 4) CHECK_EQ(u32At(dib, at), 0u);
        for (int row = 0; row < h; ++row) {
            // The picture's bottom row comes first.
            const uint8_t* out = &dib[40 + size_t(row) * c.stride];
            // With h = 3, output row 0 is compared with picture row 2, and output row 2 with
            // picture row 0.
            const uint8_t* src = &pixels[size_t(h - 1 - row) * size_t(c.w) * 4];
            for (int x = 0; x < c.w; ++x) {
                // Three of the source's four bytes are compared, because the 24-bit record has no
                // alpha.
                CHECK(std::memcmp(out + x * 3, src + x * 4, 3) == 0);
            }
            // Byte 3 of each row for w = 1 and byte 15 for w = 5. Fixed padding keeps the record
            // repeatable, which the byte comparisons rely on.
            for (uint32_t pad = uint32_t(c.w) * 3; pad < c.stride; ++pad) CHECK_EQ(out[pad], 0);
        }
        // The same picture sent in R,G,B,A order gives the same record.
        CHECK(dibOf(test::swapRedBlue(pixels), c.w, h, true) == dib);
    }
}

TEST_CASE("Window list: the filter's rules on given windows") {
    // A monitor to the left of the primary one, so desktop coordinates are negative and a filter
    // that forgot to subtract the origin would fail. The fields are x, y, width and height.
    const DesktopRect monitor{-1920, 0, 1920, 1080};
    struct Case {
        const char* what;
        WindowFacts facts;
        // Left, top, right and bottom relative to the monitor; empty when the window must not be
        // listed.
        std::vector<int32_t> entry;
    };
    WindowFacts plain;
    plain.visible = true;
    // On the monitor this starts at -1000 + 1920 = 920 and ends at 920 + 400 = 1320 across, and
    // runs from 100 to 400 down.
    plain.windowRect = {-1000, 100, 400, 300};
    // Captures a copy of the plain window and changes another copy, so each case differs from the
    // plain one in just the fields its lambda sets.
    auto with = [plain](auto change) {
        WindowFacts f = plain;
        change(f);
        return f;
    };
    // In the style values, 0x80000 is WS_EX_LAYERED and 0x20 is WS_EX_TRANSPARENT. Both together
    // exclude a window, while the layered bit alone does not.
    const Case cases[] = {
        {"plain window, relative to the monitor", plain, {920, 100, 1320, 400}},
        {"main window", with([](WindowFacts& f) { f.isMainWindow = true; }), {}},
        {"hidden", with([](WindowFacts& f) { f.visible = false; }), {}},
        {"minimised", with([](WindowFacts& f) { f.minimised = true; }), {}},
        {"cloaked", with([](WindowFacts& f) { f.cloaked = true; }), {}},
        {"click-through overlay", with([](WindowFacts& f) { f.extendedStyle = 0x80020; }), {}},
        {"layered only is listed",
         with([](WindowFacts& f) { f.extendedStyle = 0x80000; }),
         {920, 100, 1320, 400}},
        {"frame bounds win over the window rectangle",
         with([](WindowFacts& f) {
             // 10 pixels narrower on the left, right and bottom than the window rectangle, so the
             // expected entry shows which of the two was used: -990 + 1920 = 930, 930 + 380 = 1310
             // and 100 + 290 = 390.
             f.frameBounds = DesktopRect{-990, 100, 380, 290};
         }),
         {930, 100, 1310, 390}},
        {"clipped to the monitor",
         with([](WindowFacts& f) {
             // Before clipping this is 1820 to 2120 across and -50 to 150 down; the right edge is
             // cut to 1920 and the top to 0.
             f.windowRect = {-100, -50, 300, 200};
         }),
         {1820, 0, 1920, 150}},
        {"off the monitor",
         with([](WindowFacts& f) {
             // The monitor's right edge is exclusive: a window that begins at x = 0 shares no
             // pixel with it.
             f.windowRect = {0, 0, 300, 200};
         }),
         {}},
        {"23 pixels shown",
         with([](WindowFacts& f) {
             // Together with the next case this fixes the limit: a visible strip 23 pixels wide is
             // dropped, one of 24 is kept.
             f.windowRect = {-23, 0, 300, 200};
         }),
         {}},
        {"24 pixels shown",
         with([](WindowFacts& f) {
             // The height is also 24, so both dimensions are at the accepted size at once.
             f.windowRect = {-24, 0, 300, 24};
         }),
         {1896, 0, 1920, 24}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> entries;
        // Appends to the vector it is given, hence a fresh one for each case.
        addWindowEntry(c.facts, monitor, entries);
        if (!CHECK(entries == c.entry)) test::note(c.what);
    }
}

TEST_CASE("WAV file: the device's extensible mix format byte for byte, sizes set at the end") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"sys.wav");
    WAVEFORMATEXTENSIBLE mix{};
    mix.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    mix.Format.nChannels = 2;
    mix.Format.nSamplesPerSec = 48000;
    mix.Format.wBitsPerSample = 32;
    // 2 channels of 4 bytes make a frame of 8 bytes, and 48000 frames of 8 bytes make the 384000
    // bytes per second below.
    mix.Format.nBlockAlign = 8;
    mix.Format.nAvgBytesPerSec = 384000;
    // The bytes that follow the basic 18-byte structure, so the whole record is 40 bytes.
    mix.Format.cbSize = 22;
    mix.Samples.wValidBitsPerSample = 32;
    mix.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    mix.SubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    // A view of mix itself, not a copy, so mix must outlive it. The length is computed from
    // cbSize, as it would be for a format of unknown length.
    const std::string_view record(reinterpret_cast<const char*>(&mix), 18 + mix.Format.cbSize);

    WavFileWriter writer;
    REQUIRE(writer.open(path, record, 8));
    const char frames[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CHECK(writer.append(frames, sizeof frames));
    // Adds one frame of zeros to the two frames above, for 24 data bytes.
    CHECK(writer.appendSilence(8));
    // Must come before the file is read, since the sizes are set here.
    REQUIRE(writer.finish());

    const auto file = test::readFile(path);
    // 12 bytes for RIFF and WAVE, 8 + 40 for the format chunk and 8 for the data chunk's head make
    // 68.
    REQUIRE(file.size() == 68 + 24);
    CHECK(std::memcmp(file.data(), "RIFF", 4) == 0);
    // The file length less the first 8 bytes: 92 - 8 = 84.
    CHECK_EQ(u32At(file, 4), 20u + 40u + 24u);
    CHECK(std::memcmp(&file[8], "WAVEfmt ", 8) == 0);
    CHECK_EQ(u32At(file, 16), 40u);
    CHECK(std::memcmp(&file[20], &mix, 40) == 0);
    CHECK(std::memcmp(&file[60], "data", 4) == 0);
    CHECK_EQ(u32At(file, 64), 24u);
    CHECK(std::memcmp(&file[68], frames, 16) == 0);
    // The silence begins after the 68 header bytes and the 16 bytes of frames.
    CHECK(std::all_of(file.begin() + 84, file.end(), [](uint8_t b) { return b == 0; }));
}

TEST_CASE("WAV file: the 32-bit size fields stop the data at the last whole frame") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"full.wav");
    const std::string record(18, '\0');
    // A RIFF size of at most 20 + 18 + 10: two frames of 4 bytes fit, the third does not.
    WavFileWriter writer(20 + 18 + 10);
    REQUIRE(writer.open(path, record, 4));
    // Three frames of 4 bytes, against room for 10 bytes of data.
    const char frames[12] = {};
    // A false result does not mean that nothing was written: the two frames that fit, 8 bytes, are
    // in the file.
    CHECK(!writer.append(frames, sizeof frames));
    // The 2 bytes of room left cannot hold a frame, so nothing more is added. The file can still
    // be finished properly afterwards.
    CHECK(!writer.append(frames, 4));
    REQUIRE(writer.finish());
    const auto file = test::readFile(path);
    CHECK_EQ(file.size(), size_t(46 + 8));
    CHECK_EQ(u32At(file, 4), 20u + 18u + 8u);
    CHECK_EQ(u32At(file, 42), 8u);
}

}  // namespace
}  // namespace velto::host::win32
