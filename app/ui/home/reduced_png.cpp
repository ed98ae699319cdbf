#include "reduced_png.h"

#include <QFile>

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace velto::home {
namespace {

// A picture larger than this is left to the general reader, which has its own limits.
constexpr png_uint_32 maxSide = 1u << 15;

// Averages full-size RGB rows into a picture `width` pixels wide, each reduced pixel the mean of
// the source pixels it covers.
class Shrinker {
public:
    Shrinker(int w, int h, int width)
        : h_(h),
          out_(width, std::max(1, int(int64_t(h) * width / w)), QImage::Format_RGB32),
          columns_(size_t(w) * 3),
          sums_(size_t(width) * 3),
          starts_(size_t(width) + 1) {
        // Reduced column x covers the source columns [starts_[x], starts_[x + 1]).
        for (int x = 0; x <= width; ++x)
            starts_[size_t(x)] = int((int64_t(x) * w + width - 1) / width);
    }

    // Adds the row to the column sums: a plain widening add the compiler does 16 bytes at a time.
    // The sums over each reduced pixel's span are made only once per reduced row.
    void addRow(const uint8_t* p) {
        const int target = int(int64_t(y_++) * out_.height() / h_);
        if (target != current_) {
            flush();
            current_ = target;
        }
        if (columnRows_ == maxColumnRows) fold();
        ++rows_;
        // The first row since a fold sets the sums, which saves clearing them.
        if (columnRows_++ == 0)
            std::copy(p, p + columns_.size(), columns_.begin());
        else
            addTo(columns_.data(), p, columns_.size());
    }

    QImage finish() {
        flush();
        return std::move(out_);
    }

private:
    // Rows a 16-bit column sum holds without overflowing.
    static constexpr int maxColumnRows = 65535 / 255;

    // In blocks of a fixed size, which the compiler turns into vector additions at -O2 too.
    static void addTo(uint16_t* __restrict sums, const uint8_t* __restrict row, size_t n) {
        constexpr size_t block = 16;
        size_t i = 0;
        for (; i + block <= n; i += block)
            for (size_t k = 0; k < block; ++k) sums[i + k] = uint16_t(sums[i + k] + row[i + k]);
        for (; i < n; ++i) sums[i] = uint16_t(sums[i] + row[i]);
    }

    // Moves the column sums into the reduced pixels' sums.
    void fold() {
        if (columnRows_ == 0) return;  // the sums are stale
        const uint16_t* c = columns_.data();
        uint32_t* s = sums_.data();
        for (size_t x = 0; x + 1 < starts_.size(); ++x, s += 3) {
            uint32_t r = 0, g = 0, b = 0;
            const uint16_t* end = c + size_t(starts_[x + 1]) * 3;
            for (const uint16_t* q = c + size_t(starts_[x]) * 3; q < end; q += 3) {
                r += q[0];
                g += q[1];
                b += q[2];
            }
            s[0] += r;
            s[1] += g;
            s[2] += b;
        }
        columnRows_ = 0;
    }

    void flush() {
        if (out_.isNull() || rows_ == 0) return;
        fold();
        auto* line = reinterpret_cast<QRgb*>(out_.scanLine(current_));
        for (int x = 0; x < out_.width(); ++x) {
            const uint32_t* s = &sums_[size_t(x) * 3];
            const uint32_t n = std::max<uint32_t>(
                1, uint32_t(starts_[size_t(x) + 1] - starts_[size_t(x)]) * rows_);
            line[x] =
                qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        rows_ = 0;
    }

    int h_, y_ = 0, current_ = 0;
    uint32_t rows_ = 0;   // source rows summed into the current reduced row
    int columnRows_ = 0;  // of them, those in columns_
    QImage out_;
    std::vector<uint16_t> columns_;  // per source byte: its sum over the rows since the last fold
    std::vector<uint32_t> sums_;     // per reduced pixel of the current reduced row: R,G,B
    std::vector<int> starts_;
};

// Everything that outlives a decoding error lives here, outside the function that catches the
// error: libpng reports errors with longjmp, which must skip no destructor.
struct Reading {
    QFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> row;  // one source row, R,G,B
    std::optional<Shrinker> shrink;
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
    r.row.resize(size_t(w) * 3);
    r.shrink.emplace(int(w), int(h), width);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(r.png, r.row.data(), nullptr);
        r.shrink->addRow(r.row.data());
    }
    r.out = r.shrink->finish();
    return !r.out.isNull();
}

// ---- Plain 8-bit RGB, the kind screenshots are: the whole stream inflated at once ------------

// The most a deflate stream can expand.
constexpr size_t maxInflateRatio = 1032;
// Larger pictures go through libpng, row by row, rather than through one big buffer.
constexpr size_t maxRawBytes = size_t(256) << 20;

uint32_t bigEndian(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

struct RgbStream {
    uint32_t w = 0, h = 0;
};

// The header of an 8-bit, non-interlaced RGB PNG, its image data joined into `idat`; nothing for
// any other kind or for a file whose chunks do not hold together.
std::optional<RgbStream> rgbStream(const QByteArray& file, std::vector<uint8_t>& idat) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (file.size() < 33 || std::memcmp(file.constData(), signature, 8) != 0) return std::nullopt;
    RgbStream s;
    idat.clear();
    idat.reserve(size_t(file.size()));
    for (qsizetype p = 8; p + 12 <= file.size();) {
        const uint32_t length = bigEndian(file.constData() + p);
        if (length > uint32_t(file.size() - p - 12)) return std::nullopt;
        const char* type = file.constData() + p + 4;
        const char* data = type + 4;
        if (p == 8) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return std::nullopt;
            s.w = bigEndian(data);
            s.h = bigEndian(data + 4);
            // 8 bits, RGB, deflate, filter method 0, no interlacing.
            if (data[8] != 8 || data[9] != 2 || data[10] || data[11] || data[12])
                return std::nullopt;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            return std::nullopt;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // As bytes of the vector's own type: from char, the copy would go byte by byte.
            const auto* bytes = reinterpret_cast<const uint8_t*>(data);
            idat.insert(idat.end(), bytes, bytes + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        p += 12 + qsizetype(length);
    }
    if (s.w == 0 || s.h == 0 || s.w > maxSide || s.h > maxSide || idat.empty()) return std::nullopt;
    return s;
}

// One pixel's R,G,B (and a fourth byte that is never used) widened to 16 bits, for the Paeth
// filter, whose choice among three neighbours costs a dozen steps a byte when done byte by byte.
// Reading and writing four bytes for three needs one byte of room after each row, which the
// buffers have.
using Bytes = uint8_t __attribute__((vector_size(8)));
using Pixel = int16_t __attribute__((vector_size(16)));

Pixel load(const uint8_t* p) {
    Bytes b{};
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, Pixel);
}

Pixel magnitude(Pixel v) {
    const Pixel minus = -v;
    return v > minus ? v : minus;
}

void unpaeth(const uint8_t* __restrict raw, const uint8_t* __restrict prior,
             uint8_t* __restrict out, size_t bytes) {
    Pixel a{}, c{};
    for (size_t i = 0; i < bytes; i += 3) {
        const Pixel b = load(prior + i);
        const Pixel pa = magnitude(b - c), pb = magnitude(a - c), pc = magnitude(a + b - c - c);
        a = (load(raw + i) + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c)) & 0xff;
        const Bytes sum = __builtin_convertvector(a, Bytes);
        std::memcpy(out + i, &sum, 4);
        c = b;
    }
}

// Undoes one row of 3-byte pixels' filter into `out`; false for an unknown filter. The row is
// written apart from the inflated data, so that reading the next pixel never waits for the store
// of the one before it. The left neighbours are carried from pixel to pixel in variables: read
// back from the row, every byte would wait for the store of the byte three before it. The first
// pixel's are zero, as the format has it.
bool unfilter(uint8_t filter, const uint8_t* __restrict raw, const uint8_t* __restrict prior,
              uint8_t* __restrict out, size_t bytes) {
    uint8_t l0 = 0, l1 = 0, l2 = 0;
    switch (filter) {
        case 0:
            std::memcpy(out, raw, bytes);
            return true;
        case 1:
            for (size_t i = 0; i + 2 < bytes; i += 3) {
                out[i] = l0 = uint8_t(raw[i] + l0);
                out[i + 1] = l1 = uint8_t(raw[i + 1] + l1);
                out[i + 2] = l2 = uint8_t(raw[i + 2] + l2);
            }
            return true;
        case 2: {
            // In blocks of a fixed size, which the compiler turns into vector additions.
            constexpr size_t block = 16;
            size_t i = 0;
            for (; i + block <= bytes; i += block)
                for (size_t k = 0; k < block; ++k) out[i + k] = uint8_t(raw[i + k] + prior[i + k]);
            for (; i < bytes; ++i) out[i] = uint8_t(raw[i] + prior[i]);
            return true;
        }
        case 3:
            for (size_t i = 0; i + 2 < bytes; i += 3) {
                out[i] = l0 = uint8_t(raw[i] + (l0 + prior[i]) / 2);
                out[i + 1] = l1 = uint8_t(raw[i + 1] + (l1 + prior[i + 1]) / 2);
                out[i + 2] = l2 = uint8_t(raw[i + 2] + (l2 + prior[i + 2]) / 2);
            }
            return true;
        case 4:
            unpaeth(raw, prior, out, bytes);
            return true;
        default:
            return false;
    }
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Kept per worker thread: fresh buffers for every picture (25 MB inflated, a few MB of file and
// joined data) would cost more in page faults than the inflating itself.
thread_local std::vector<uint8_t> rawBuffer;
thread_local std::vector<uint8_t> idatBuffer;
thread_local QByteArray fileBuffer;
thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor;

// The picture reduced, a null image when its data is damaged, nothing when it is not of the kind.
std::optional<QImage> readReducedRgb(const QByteArray& file, int width) {
    std::optional<RgbStream> s = rgbStream(file, idatBuffer);
    if (!s || int(s->w) <= width) return std::nullopt;
    const size_t stride = size_t(s->w) * 3 + 1;
    const size_t raw = stride * s->h;
    if (raw > maxRawBytes) return std::nullopt;
    if (raw > idatBuffer.size() * maxInflateRatio) return QImage();
    if (!decompressor) decompressor.reset(libdeflate_alloc_decompressor());
    if (!decompressor) return std::nullopt;
    // One byte of room after the data for the last pixel's four-byte read.
    if (rawBuffer.size() < raw + 1) rawBuffer.resize(raw + 1);
    if (libdeflate_zlib_decompress(decompressor.get(), idatBuffer.data(), idatBuffer.size(),
                                   rawBuffer.data(), raw, nullptr) != LIBDEFLATE_SUCCESS)
        return QImage();
    Shrinker shrink(int(s->w), int(s->h), width);
    // Two rows taking turns, the one above and the one being undone, each with a byte of room.
    std::vector<uint8_t> rows(2 * stride);
    uint8_t* prior = rows.data();
    uint8_t* line = prior + stride;
    for (uint32_t y = 0; y < s->h; ++y) {
        const uint8_t* raw = rawBuffer.data() + size_t(y) * stride;
        if (!unfilter(raw[0], raw + 1, prior, line, stride - 1)) return QImage();
        shrink.addRow(line);
        std::swap(prior, line);
    }
    return shrink.finish();
}

}  // namespace

std::optional<QImage> readReducedPng(const QString& path, int width) {
    {
        QFile whole(path);
        if (!whole.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray start = whole.peek(8);
        if (start.size() != 8 ||
            png_sig_cmp(reinterpret_cast<png_const_bytep>(start.constData()), 0, 8) != 0)
            return std::nullopt;
        // Into the worker's buffer, which keeps its pages from one picture to the next.
        fileBuffer.resize(qsizetype(whole.size()));
        const qint64 read = whole.read(fileBuffer.data(), fileBuffer.size());
        fileBuffer.resize(qsizetype(std::max<qint64>(read, 0)));
        if (std::optional<QImage> rgb = readReducedRgb(fileBuffer, width)) return rgb;
    }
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
