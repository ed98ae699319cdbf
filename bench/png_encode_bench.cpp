// Encodes a generated 4K desktop picture with libpng at its defaults (level 6, adaptive filters)
// and with our encoders in the same run, and prints times and sizes. The cases run in interleaved
// rounds, so a busy moment on a shared machine hits them all alike.

#include <png.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop_picture.h"
#include "host/image_file_writer.h"
#include "host/jpeg_encoder.h"
#include "host/png_encoder.h"
#include "host/x11/clipboard_writer.h"

namespace {

using velto::host::PngEncoder;
using velto::host::PngFilter;
using velto::host::PngSettings;

constexpr int kRounds = 9;

struct Picture {
    const uint8_t* pixels;
    int w;
    int h;
};

// One measured operation; work answers the size of what it produced.
struct Case {
    Case(std::string g, std::string n, std::function<size_t()> w)
        : group(std::move(g)), name(std::move(n)), work(std::move(w)) {}

    std::string group;
    std::string name;
    std::function<size_t()> work;
    size_t bytes = 0;
    std::vector<double> times;

    double median() const { return times[times.size() / 2]; }
};

// libpng as a host would call it on a BGRA grab: its own BGR and filler transforms. level < 0
// keeps libpng's defaults (zlib level 6, adaptive filter choice).
size_t encodeWithLibpng(const Picture& picture, int level, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    auto append = [](png_structp p, png_bytep data, size_t length) {
        auto* buffer = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        buffer->insert(buffer->end(), data, data + length);
    };
    png_set_write_fn(png, &out, append, nullptr);
    if (level >= 0) {
        png_set_compression_level(png, level);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(png, info, picture.w, picture.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < picture.h; ++y) {
        png_write_row(png, picture.pixels + size_t(y) * picture.w * 4);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

struct Variant {
    const char* name;
    PngSettings settings;
};

using velto::host::Deflater;
constexpr auto zlib = Deflater::zlib;
constexpr auto libdeflate = Deflater::libdeflate;

const Variant kVariants[] = {
    {"zlib 1, SUB|UP per row, bands (before)", {1, false, PngFilter::perRow, 0, zlib}},
    {"zlib 1, SUB, 1 thread", {1, false, PngFilter::sub, 1, zlib}},
    {"zlib 1, SUB|UP per row, 1 thread", {1, false, PngFilter::perRow, 1, zlib}},
    {"zlib Z_RLE, SUB|UP per row, 2 threads", {1, true, PngFilter::perRow, 2, zlib}},
    {"libdeflate 1, SUB|UP per row, 1 thread", {1, false, PngFilter::perRow, 1, libdeflate}},
    {"libdeflate 1, SUB, 1 thread", {1, false, PngFilter::sub, 1, libdeflate}},
    {"libdeflate 2, SUB|UP per row, 1 thread", {2, false, PngFilter::perRow, 1, libdeflate}},
    {"libdeflate 3, SUB|UP per row, 1 thread", {3, false, PngFilter::perRow, 1, libdeflate}},
};

// Everything the cases use lives here, so their buffers stay warm between rounds.
struct Subjects {
    explicit Subjects(const Picture& p) : picture(p) {
        // Two pictures that differ in one byte, taken in turn, so that every round encodes anew.
        const QByteArray bytes(reinterpret_cast<const char*>(p.pixels), qsizetype(p.w) * p.h * 4);
        QByteArray other = bytes;
        other[0] = char(~other[0]);
        turns[0] = {velto::channel::Bytes(bytes), p.w, p.h, false};
        turns[1] = {velto::channel::Bytes(other), p.w, p.h, false};
    }
    const velto::host::Picture& nextTurn(int& turn) { return turns[turn ^= 1]; }

    Picture picture;
    std::vector<uint8_t> libpngOut;
    PngEncoder chosen;
    std::vector<std::unique_ptr<PngEncoder>> variants;
    velto::host::JpegEncoder jpeg;
    velto::host::Picture turns[2];
    int fileTurn = 0, clipboardTurn = 0;
    velto::host::ImageFileWriter writer;
    velto::host::SharedPng filePng, clipboardPng;
    velto::host::ClipboardWriter clipboard{clipboardPng};
    QTemporaryDir folder;
};

// Each group's first row is the reference its ratios are taken against, so that a ratio always
// compares the same work: an encoding in memory, or a picture turned into a file on disk.
std::vector<Case> makeCases(Subjects& s) {
    const Picture& p = s.picture;
    std::vector<Case> cases;
    const std::string memory = "PNG encoded in memory (against libpng defaults)";
    cases.emplace_back(memory, "libpng defaults (level 6, adaptive)",
                       [&s] { return encodeWithLibpng(s.picture, -1, s.libpngOut); });
    cases.emplace_back(memory, "libpng level 1, SUB",
                       [&s] { return encodeWithLibpng(s.picture, 1, s.libpngOut); });
    cases.emplace_back(memory, "PngEncoder defaults (chosen)", [&s, p] {
        s.chosen.encode(p.pixels, p.w, p.h, false);
        return s.chosen.size();
    });
    for (const Variant& variant : kVariants) {
        PngEncoder* encoder =
            s.variants.emplace_back(std::make_unique<PngEncoder>(variant.settings)).get();
        cases.emplace_back(memory, variant.name, [encoder, p] {
            encoder->encode(p.pixels, p.w, p.h, false);
            return encoder->size();
        });
    }
    // A new picture every round: SharedPng and the clipboard keep the PNG of the last picture,
    // and timing that would time nothing.
    cases.emplace_back(memory, "ClipboardWriter::copyImage + PNG served", [&s] {
        s.clipboard.copyImage(s.nextTurn(s.clipboardTurn));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return size_t(data->data("image/png").size());
    });

    const std::string file = "PNG file written (encode, write, rename; against libpng defaults)";
    const QString png = s.folder.filePath("shot.png");
    cases.emplace_back(file, "libpng defaults + ImageFileWriter::write", [&s, png] {
        encodeWithLibpng(s.picture, -1, s.libpngOut);
        const QByteArray bytes(reinterpret_cast<const char*>(s.libpngOut.data()),
                               qsizetype(s.libpngOut.size()));
        velto::host::ImageFileWriter::write(bytes, png);
        return size_t(QFileInfo(png).size());
    });
    cases.emplace_back(file, "SharedPng + ImageFileWriter::write", [&s, png] {
        velto::host::ImageFileWriter::write(s.filePng.png(s.nextTurn(s.fileTurn)).result(), png);
        return size_t(QFileInfo(png).size());
    });

    const std::string jpeg = "JPEG quality 92 (against the encoding in memory)";
    const QString jpg = s.folder.filePath("shot.jpg");
    cases.emplace_back(jpeg, "JpegEncoder in memory", [&s, p] {
        s.jpeg.encode(p.pixels, p.w, p.h, false);
        return s.jpeg.bytes().size();
    });
    cases.emplace_back(jpeg, "ImageFileWriter::saveJpeg (file)", [&s, p, jpg] {
        s.writer.saveJpeg(p.pixels, p.w, p.h, false, jpg);
        return size_t(QFileInfo(jpg).size());
    });
    return cases;
}

void run(std::vector<Case>& cases) {
    for (Case& c : cases) c.bytes = c.work();  // warm-up: buffers allocated and touched
    for (int round = 0; round < kRounds; ++round) {
        for (Case& c : cases) {
            const auto start = std::chrono::steady_clock::now();
            c.bytes = c.work();
            const std::chrono::duration<double, std::milli> spent =
                std::chrono::steady_clock::now() - start;
            c.times.push_back(spent.count());
        }
    }
    for (Case& c : cases) std::sort(c.times.begin(), c.times.end());
}

void print(const std::vector<Case>& cases) {
    const Case* reference = nullptr;
    for (const Case& c : cases) {
        if (!reference || c.group != reference->group) {
            reference = &c;
            std::printf("\n%s\n", c.group.c_str());
        }
        std::printf("  %-42s %7.1f ms (min %6.1f) %6.2f MB   %5.2fx faster  %4.2fx size\n",
                    c.name.c_str(), c.median(), c.times.front(), double(c.bytes) / 1e6,
                    reference->median() / c.median(), double(c.bytes) / double(reference->bytes));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts for the generated picture; no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage image = velto::bench::desktopPicture();
    Subjects subjects({image.constBits(), image.width(), image.height()});
    std::printf(
        "Picture: %d x %d generated desktop, BGRA input, %u cores. Median (and fastest) of %d\n"
        "interleaved rounds after a warm-up; warm buffers; ratios against each group's first "
        "row.\n",
        image.width(), image.height(), std::thread::hardware_concurrency(), kRounds);
    std::vector<Case> cases = makeCases(subjects);
    run(cases);
    print(cases);
    return 0;
}
