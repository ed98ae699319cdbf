/*
 * Turns 32-bit pixels into the pieces of a PNG file: the head, one or more IDAT chunks and the end
 * chunk. encode checks the size, looks for transparency and takes one of two paths. encodeWhole
 * filters the rows in parallel and compresses them in one libdeflate call; otherwise prepare,
 * runBands and finish must run in that order over bands deflated by zlib. prepare reserves the
 * band buffers before a thread starts, each band is written by one thread, and finish reads the
 * results after the join. The pieces point into _head and the working buffers and own nothing.
 */
#include "png_encoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>

#include "pixel_rows.h"
#include "scratch_buffer.h"

namespace velto::host {

namespace {

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
// A chunk without data: length 0, the type, and the CRC of the type alone, so it is the same in
// every file.
constexpr uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
constexpr size_t kChunkHead = 8;           // length and type
constexpr size_t kTrailerRoom = 16 + 8;    // final flush marker, checksum and CRC
constexpr size_t kBatchBytes = 256 << 10;  // rows filtered per deflate call: stays in cache
constexpr uint64_t kMinBandBytes = 1 << 20;
constexpr uint64_t kMaxBandBytes = 1 << 30;  // keeps every IDAT chunk below 2^31 bytes
constexpr int kMaxThreads = 4;

// PNG and zlib store numbers with the highest byte first, whatever the order of the CPU: 13
// becomes 0, 0, 0, 13.
void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Runs work(0) … work(threads − 1), each on a thread of its own where one can be started and on
// the calling thread otherwise.
void runOnThreads(int threads, const std::function<void(int)>& work) {
    std::vector<std::thread> workers;
    int started = 1;
    try {
        workers.reserve(size_t(threads));
        // started moves on only after a thread was really made. If making thread 2 of 4 throws,
        // thread 1 keeps its part and 2, 3 and 0 run on the caller.
        for (; started < threads; ++started) workers.emplace_back(work, started);
    } catch (const std::exception&) {
        // Without more threads the remaining work is done here.
    }
    for (int t = started; t < threads; ++t) work(t);
    work(0);
    // The threads' work refers to locals of the callers, so none may still run when this returns.
    for (auto& worker : workers) worker.join();
}

// The two-byte zlib header that deflateInit would write for these settings.
// Bytes of one filtered scanline: the filter byte, then R,G,B or R,G,B,A per pixel.
uint64_t scanlineBytes(int w, bool alpha) {
    // Widened before the multiplication, so a huge width cannot overflow int; encode relies on
    // that for its size check. 1920 opaque pixels give 5761 bytes.
    return (alpha ? 4 : 3) * uint64_t(w) + 1;
}

uint16_t zlibHeader(const PngSettings& s) {
    // These two bits only tell a decoder the effort spent. The low bits then make the header a
    // multiple of 31, as zlib demands: level 1 gives 0x7800, raised to 0x7801, and level 6 gives
    // 0x7880, raised to 0x789C.
    const int flags = (s.level < 2 || s.rle) ? 0 : s.level < 6 ? 1 : s.level == 6 ? 2 : 3;
    const unsigned header = (unsigned(Z_DEFLATED + (7 << 4)) << 8) | unsigned(flags << 6);
    return uint16_t(header + 31 - header % 31);
}

}  // namespace

struct PngEncoder::Job {
    const uint8_t* pixels;
    int w;
    int h;
    bool rgba;
    bool alpha;  // some pixel is not opaque: the file keeps an alpha channel
    int bands;
    int threads;

    size_t rowBytes() const { return scanlineBytes(w, alpha); }
    const uint8_t* row(int y) const { return pixels + size_t(y) * size_t(w) * 4; }
    void filterRow(int y, PngFilter filter, uint8_t* out) const {
        // Only the picture's first row has none above. A band that starts at row 500 still filters
        // against row 499 of the source, so cutting into bands does not change the filtered bytes.
        const uint8_t* above = y > 0 ? row(y - 1) : nullptr;
        if (alpha) {
            filterPngRowWithAlpha(row(y), above, w, rgba, filter, out);
        } else {
            filterPngRow(row(y), above, w, rgba, filter, out);
        }
    }
};

// One horizontal band of rows, deflated into its own IDAT chunk.
struct PngEncoder::Band {
    z_stream z{};
    bool zReady = false;
    ScratchBuffer staging;
    ScratchBuffer out{false};  // the chunk: length, type, data, CRC
    int firstRow = 0;
    int endRow = 0;
    size_t chunkEnd = 0;  // end of the chunk's data in out
    uLong adler = 1;
    uLong crc = 0;
    bool ok = false;

    ~Band() {
        if (zReady) deflateEnd(&z);
    }

    bool init(const PngSettings& s) {
        if (!zReady) {
            // The negative window size asks for raw deflate without header or checksum, because
            // the bands are parts of one zlib stream: run adds the header to the first and finish
            // the checksum to the last. The stream is set up once, as the settings stay fixed, and
            // reset for each picture.
            const int strategy = s.rle ? Z_RLE : Z_DEFAULT_STRATEGY;
            zReady = deflateInit2(&z, s.level, Z_DEFLATED, -15, 8, strategy) == Z_OK;
        }
        return zReady;
    }

    uint64_t rawBytes(const Job& job) const { return uint64_t(endRow - firstRow) * job.rowBytes(); }
    bool isFirst() const { return firstRow == 0; }
    bool isLast(const Job& job) const { return endRow == job.h; }

    bool reserve(const Job& job) {
        // At least one row, even if it is longer than a batch. Rows of 5761 bytes go 45 at a time;
        // run must use the same count, or staging would overflow.
        const size_t batchRows = std::max<size_t>(1, kBatchBytes / job.rowBytes());
        // Needs the stream that init set up, since the bound depends on its settings.
        const size_t bound = deflateBound(&z, uLong(rawBytes(job)));
        return staging.reserve(batchRows * job.rowBytes()) &&
               out.reserve(kChunkHead + 2 + bound + kTrailerRoom);
    }

    void run(const Job& job, const PngSettings& s) {
        ok = deflateReset(&z) == Z_OK;
        size_t pos = kChunkHead;
        std::copy(kIdat, kIdat + 4, out.data() + 4);
        if (isFirst()) {
            const uint16_t header = zlibHeader(s);
            out.data()[pos++] = uint8_t(header >> 8);
            out.data()[pos++] = uint8_t(header);
        }
        z.next_out = out.data() + pos;
        // Holds back 8 bytes behind the data: 4 for the checksum that finish may append and 4 for
        // the CRC.
        z.avail_out = uInt(out.capacity() - pos - 8);
        adler = adler32(0, nullptr, 0);
        const int batchRows = int(std::max<size_t>(1, kBatchBytes / job.rowBytes()));
        for (int y = firstRow; ok && y < endRow; y += batchRows) {
            ok = deflateRows(job, s.filter, y, std::min(endRow, y + batchRows));
        }
        chunkEnd = size_t(z.next_out - out.data());
        // A chunk's CRC covers type and data but not the length, so it starts at byte 4.
        crc = crc32(crc32(0, nullptr, 0), out.data() + 4, uInt(chunkEnd - 4));
    }

    bool deflateRows(const Job& job, PngFilter filter, int y0, int y1) {
        uint8_t* dst = staging.data();
        for (int y = y0; y < y1; ++y, dst += job.rowBytes()) job.filterRow(y, filter, dst);
        const size_t length = size_t(dst - staging.data());
        adler = adler32_z(adler, staging.data(), length);
        // Only the last band may finish, since that marks the final block and a decoder stops
        // there. Other bands end with a sync flush, which pads to a whole byte so the next band
        // can follow directly.
        const int flush = y1 < endRow ? Z_NO_FLUSH : isLast(job) ? Z_FINISH : Z_SYNC_FLUSH;
        z.next_in = staging.data();
        z.avail_in = uInt(length);
        const int ret = deflate(&z, flush);
        // A flush that filled the buffer may not be complete; the reserve makes that impossible,
        // but a truncated band must never pass as done.
        if (flush == Z_FINISH) return ret == Z_STREAM_END;
        return ret == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    }
};

// The whole picture's filtered rows, compressed at once into one IDAT chunk. The buffers are
// kept for the next picture.
struct PngEncoder::Whole {
    libdeflate_compressor* compressor = nullptr;
    ScratchBuffer filtered;
    ScratchBuffer out{false};  // the chunk: length, type, data, CRC

    ~Whole() {
        if (compressor) libdeflate_free_compressor(compressor);
    }
    bool init(int level) {
        if (!compressor) compressor = libdeflate_alloc_compressor(std::clamp(level, 0, 12));
        return compressor != nullptr;
    }
    void filter(const Job& job, PngFilter f, int threads) {
        runOnThreads(threads, [&](int t) {
            // Each end is the next start, so the threads fill separate parts of filtered without a
            // lock: 10 rows on 3 threads give 0–3, 3–6 and 6–10.
            const int y0 = int(int64_t(job.h) * t / threads);
            const int y1 = int(int64_t(job.h) * (t + 1) / threads);
            uint8_t* dst = filtered.data() + size_t(y0) * job.rowBytes();
            for (int y = y0; y < y1; ++y, dst += job.rowBytes()) job.filterRow(y, f, dst);
        });
    }
    // The chunk's size, or 0 when it could not be made.
    size_t compress(size_t raw) {
        const size_t bound = libdeflate_zlib_compress_bound(compressor, raw);
        if (!out.reserve(kChunkHead + bound + 4)) return 0;
        uint8_t* data = out.data() + kChunkHead;
        // This call writes the zlib header and checksum itself, so only the chunk's own framing is
        // added here. It returns 0 if the result does not fit.
        const size_t length =
            libdeflate_zlib_compress(compressor, filtered.data(), raw, data, bound);
        if (length == 0 || length > kMaxBandBytes) return 0;
        putU32(out.data(), uint32_t(length));
        std::copy(kIdat, kIdat + 4, out.data() + 4);
        putU32(data + length,
               uint32_t(crc32(crc32(0, nullptr, 0), out.data() + 4, uInt(length + 4))));
        return kChunkHead + length + 4;
    }
};

PngEncoder::PngEncoder(PngSettings settings) : _settings(settings) {
    if (_settings.threads <= 0) {
        // hardware_concurrency may return 0 when the count is unknown, which the lower limit turns
        // into one thread.
        _settings.threads =
            int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxThreads)));
    }
    _settings.threads = std::min(_settings.threads, kMaxThreads);
}

// Defined here because the unique_ptr members need Band and Whole to be complete types when they
// delete them.
PngEncoder::~PngEncoder() = default;

size_t PngEncoder::size() const {
    size_t total = 0;
    for (const auto& piece : _pieces) total += piece.size();
    return total;
}

void PngEncoder::releaseBuffers() {
    // The pieces go first, as they point into the buffers freed next.
    _pieces.clear();
    _bands.clear();
    _whole.reset();
}

bool PngEncoder::encode(const uint8_t* pixels, int w, int h, bool rgba) {
    // Cleared before any check, so a failed call leaves no pieces of the previous picture.
    _pieces.clear();
    if (pixels == nullptr || w <= 0 || h <= 0) return false;
    // Before the pixels are read: no row this wide fits one deflate call.
    if (scanlineBytes(w, false) > kMaxBandBytes) return false;
    const bool alpha = hasTransparency(pixels, w, h);
    const int bands = bandCount(w, h, alpha);
    const Job job{pixels, w, h, rgba, alpha, bands, std::min(bands, _settings.threads)};
    const uint64_t raw = uint64_t(h) * job.rowBytes();
    if (_settings.deflater == Deflater::libdeflate && raw <= kMaxBandBytes) return encodeWhole(job);
    if (!prepare(job)) return false;
    runBands(job);
    return finish(job);
}

int PngEncoder::bandCount(int w, int h, bool alpha) const {
    const uint64_t raw = uint64_t(h) * scanlineBytes(w, alpha);
    // Rounded up, so one byte over the limit already asks for a second band.
    const uint64_t forSize = (raw + kMaxBandBytes - 1) / kMaxBandBytes;
    // A band per full MiB, up to the thread count: 1920 × 1080 opaque is 6,221,880 bytes, enough
    // for 5, so 4 threads get 4 bands. Below 1 MiB this is 0 and the clamp makes it 1; its upper
    // limit h keeps every band from being empty.
    const uint64_t forThreads = std::min<uint64_t>(_settings.threads, raw / kMinBandBytes);
    return int(std::clamp<uint64_t>(std::max(forSize, forThreads), 1, uint64_t(h)));
}

bool PngEncoder::prepare(const Job& job) {
    // encode tested the width with three bytes per pixel; a row with alpha is longer and is tested
    // here.
    if (job.rowBytes() > kMaxBandBytes) return false;
    while (int(_bands.size()) < job.bands) _bands.push_back(std::make_unique<Band>());
    // Loops run to job.bands, not to the list's size: bands from an earlier, larger picture stay
    // in the list unused.
    for (int i = 0; i < job.bands; ++i) {
        Band& band = *_bands[i];
        band.firstRow = int(int64_t(job.h) * i / job.bands);
        band.endRow = int(int64_t(job.h) * (i + 1) / job.bands);
        if (!band.init(_settings) || !band.reserve(job)) return false;
    }
    return true;
}

void PngEncoder::runBands(const Job& job) {
    runOnThreads(job.threads, [&](int first) {
        // Bands are dealt out in turn: with 6 bands on 4 threads, thread 0 takes 0 and 4, thread 1
        // takes 1 and 5.
        for (int i = first; i < job.bands; i += job.threads) _bands[i]->run(job, _settings);
    });
}

bool PngEncoder::encodeWhole(const Job& job) {
    if (!_whole) _whole = std::make_unique<Whole>();
    const size_t raw = size_t(job.h) * job.rowBytes();
    if (!_whole->init(_settings.level) || !_whole->filtered.reserve(raw)) return false;
    _whole->filter(job, _settings.filter, std::max(1, std::min(job.threads, _settings.threads)));
    const size_t chunk = _whole->compress(raw);
    if (chunk == 0) return false;
    writeHead(job.w, job.h, job.alpha);
    _pieces.emplace_back(_head);
    _pieces.emplace_back(_whole->out.data(), chunk);
    _pieces.emplace_back(kIend);
    return true;
}

bool PngEncoder::finish(const Job& job) {
    uLong adler = 1;
    for (int i = 0; i < job.bands; ++i) {
        const Band& band = *_bands[i];
        if (!band.ok) return false;
        // Combining needs the uncompressed length of the band being appended, and the bands must
        // come in picture order.
        adler =
            i == 0 ? band.adler : adler32_combine(adler, band.adler, z_off_t(band.rawBytes(job)));
    }
    Band& last = *_bands[job.bands - 1];
    // The stream's checksum counts as data of the last chunk. Its CRC and end must therefore move
    // on by these 4 bytes before the length and CRC are written below.
    putU32(last.out.data() + last.chunkEnd, uint32_t(adler));
    last.crc = crc32(last.crc, last.out.data() + last.chunkEnd, 4);
    last.chunkEnd += 4;

    writeHead(job.w, job.h, job.alpha);
    _pieces.emplace_back(_head);
    for (int i = 0; i < job.bands; ++i) {
        Band& band = *_bands[i];
        putU32(band.out.data(), uint32_t(band.chunkEnd - kChunkHead));
        putU32(band.out.data() + band.chunkEnd, uint32_t(band.crc));
        _pieces.emplace_back(band.out.data(), band.chunkEnd + 4);
    }
    _pieces.emplace_back(kIend);
    return true;
}

void PngEncoder::writeHead(int w, int h, bool alpha) {
    constexpr uint8_t kIhdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    uint8_t* p = std::copy(kSignature, kSignature + 8, _head.data());
    uint8_t* type = p + 4;
    p = std::copy(kIhdr, kIhdr + 8, p);
    putU32(p, uint32_t(w));
    putU32(p + 4, uint32_t(h));
    // 8 bits, RGB (2) or RGBA (6), deflate, per-row filters, no interlace
    const uint8_t rest[5] = {8, uint8_t(alpha ? 6 : 2), 0, 0, 0};
    p = std::copy(rest, rest + 5, p + 8);
    // The CRC runs over 17 bytes, 4 of type and 13 of data. With signature, length and CRC that
    // fills the 33 bytes of _head.
    putU32(p, uint32_t(crc32(crc32(0, nullptr, 0), type, 17)));
}

}  // namespace velto::host
