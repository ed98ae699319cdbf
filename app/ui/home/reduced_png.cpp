#include "reduced_png.h"

#include <QFile>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <vector>

namespace velto::home {
namespace {

// A picture larger than this is left to the general reader, which has its own limits.
constexpr png_uint_32 maxSide = 1u << 15;

// Everything that outlives a decoding error lives here, outside the function that catches the
// error: libpng reports errors with longjmp, which must skip no destructor.
struct Reading {
    QFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> row;    // one source row, R,G,B
    std::vector<uint32_t> sums;  // per reduced pixel of the current reduced row: R,G,B,count
    std::vector<int> column;     // the reduced column of each source column
    QImage out;
    bool suitable = true;

    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readFromFile(png_structp png, png_bytep data, size_t size) {
    auto* r = static_cast<Reading*>(png_get_io_ptr(png));
    if (r->file.read(reinterpret_cast<char*>(data), qint64(size)) != qint64(size))
        png_error(png, "cut short");
}

// Errors end the decoding without a word on the console.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void flushRow(Reading& r, int y) {
    auto* line = reinterpret_cast<QRgb*>(r.out.scanLine(y));
    for (int x = 0; x < r.out.width(); ++x) {
        const uint32_t* s = &r.sums[size_t(x) * 4];
        const uint32_t n = std::max<uint32_t>(1, s[3]);
        line[x] = qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
    }
    std::fill(r.sums.begin(), r.sums.end(), 0);
}

// Only plain data on this frame: libpng's longjmp lands here.
bool decode(Reading& r, int width) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, readFromFile);
    // The chunks' checksums still guard the data; the stream's own sum costs a tenth of the time.
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(r.png, r.info);
    const png_uint_32 w = png_get_image_width(r.png, r.info);
    const png_uint_32 h = png_get_image_height(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    if ((type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS) ||
        png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE || w == 0 || h == 0 ||
        w > maxSide || h > maxSide || int(w) <= width) {
        r.suitable = false;
        return false;
    }
    png_set_strip_16(r.png);
    png_set_packing(r.png);
    png_set_expand(r.png);
    png_set_gray_to_rgb(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != size_t(w) * 3) {
        r.suitable = false;
        return false;
    }
    const int outH = std::max(1, int(int64_t(h) * width / w));
    r.out = QImage(width, outH, QImage::Format_RGB32);
    if (r.out.isNull()) return false;
    r.row.resize(size_t(w) * 3);
    r.sums.assign(size_t(width) * 4, 0);
    r.column.resize(w);
    for (png_uint_32 x = 0; x < w; ++x) r.column[x] = int(int64_t(x) * width / w);
    int current = 0;
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(r.png, r.row.data(), nullptr);
        const int target = int(int64_t(y) * outH / h);
        if (target != current) {
            flushRow(r, current);
            current = target;
        }
        const uint8_t* p = r.row.data();
        for (png_uint_32 x = 0; x < w; ++x, p += 3) {
            uint32_t* s = &r.sums[size_t(r.column[x]) * 4];
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
            ++s[3];
        }
    }
    flushRow(r, current);
    return true;
}

}  // namespace

std::optional<QImage> readReducedPng(const QString& path, int width) {
    Reading r;
    r.file.setFileName(path);
    if (!r.file.open(QIODevice::ReadOnly)) return std::nullopt;
    png_byte signature[8];
    if (r.file.read(reinterpret_cast<char*>(signature), 8) != 8 || png_sig_cmp(signature, 0, 8))
        return std::nullopt;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    if (!r.png) return std::nullopt;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return std::nullopt;
    png_set_sig_bytes(r.png, 8);
    if (decode(r, width)) return std::move(r.out);
    if (!r.suitable) return std::nullopt;
    return QImage();
}

}  // namespace velto::home
