#include "jpeg_encoder.h"

// The libjpeg headers need FILE and size_t declared first.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

#include "pixel_rows.h"
#include "scratch_buffer.h"

namespace velto::host {

namespace {

constexpr int kQuality = 92;
constexpr int kRowsPerCall = 16;

struct ErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's default handler exits the process; unwind to the encode call instead.
[[noreturn]] void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are not printed: the host writes nothing to the console.
void onMessage(j_common_ptr) {}

}  // namespace

struct JpegEncoder::State {
    jpeg_compress_struct cinfo{};
    ErrorManager error{};
    jpeg_destination_mgr dest{};
    bool created = false;
    ScratchBuffer out;
    ScratchBuffer whitened;  // rows of a picture with transparency, laid over white
    size_t size = 0;

    State() {
        cinfo.err = jpeg_std_error(&error.mgr);
        error.mgr.error_exit = onError;
        error.mgr.output_message = onMessage;
        dest.init_destination = [](j_compress_ptr c) { self(c)->rewind(); };
        dest.empty_output_buffer = [](j_compress_ptr c) { return self(c)->grow(); };
        dest.term_destination = [](j_compress_ptr c) { self(c)->settle(); };
    }

    ~State() {
        if (created) jpeg_destroy_compress(&cinfo);
    }

    static State* self(j_compress_ptr c) { return static_cast<State*>(c->client_data); }

    void rewind() {
        dest.next_output_byte = out.data();
        dest.free_in_buffer = out.capacity();
    }

    // Called when the buffer is full: doubles it, keeping what was written.
    boolean grow() {
        const size_t used = out.capacity();
        if (out.reserve(2 * used, used) == nullptr) {
            cinfo.err->msg_code = JERR_OUT_OF_MEMORY;
            cinfo.err->error_exit(reinterpret_cast<j_common_ptr>(&cinfo));
        }
        dest.next_output_byte = out.data() + used;
        dest.free_in_buffer = out.capacity() - used;
        return TRUE;
    }

    void settle() { size = out.capacity() - dest.free_in_buffer; }

    // No object with a destructor may live in this frame: errors leave it through longjmp.
    // whitened, when given, holds kRowsPerCall rows: the rows go through it laid over white.
    bool compress(const uint8_t* pixels, int w, int h, bool rgba, uint8_t* whitened) {
        if (setjmp(error.jump) != 0) {
            jpeg_abort_compress(&cinfo);
            return false;
        }
        if (!created) create();
        cinfo.image_width = JDIMENSION(w);
        cinfo.image_height = JDIMENSION(h);
        cinfo.input_components = 4;
        cinfo.in_color_space = rgba ? JCS_EXT_RGBX : JCS_EXT_BGRX;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, kQuality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        JSAMPROW rows[kRowsPerCall];
        while (cinfo.next_scanline < cinfo.image_height) {
            const int first = int(cinfo.next_scanline);
            const int count = std::min(kRowsPerCall, h - first);
            const uint8_t* source = pixels + size_t(first) * size_t(w) * 4;
            if (whitened != nullptr) {
                overWhite(source, w, count, whitened);
                source = whitened;
            }
            for (int i = 0; i < count; ++i) {
                rows[i] = const_cast<JSAMPROW>(source + size_t(i) * size_t(w) * 4);
            }
            jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count));
        }
        jpeg_finish_compress(&cinfo);
        return true;
    }

    void create() {
        created = true;
        jpeg_create_compress(&cinfo);
        cinfo.client_data = this;
        cinfo.dest = &dest;
    }
};

JpegEncoder::JpegEncoder() : _state(std::make_unique<State>()) {}

JpegEncoder::~JpegEncoder() = default;

bool JpegEncoder::encode(const uint8_t* pixels, int w, int h, bool rgba) {
    _state->size = 0;
    if (pixels == nullptr || w <= 0 || h <= 0) return false;
    if (w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION) return false;
    // Half a byte per pixel holds a quality-92 screenshot several times over (a 4K desktop takes
    // about 0.12); photos and noise grow the buffer.
    if (_state->out.reserve(size_t(w) * size_t(h) / 2 + 16384) == nullptr) return false;
    uint8_t* whitened = nullptr;
    if (hasTransparency(pixels, w, h)) {
        whitened = _state->whitened.reserve(size_t(w) * kRowsPerCall * 4);
        if (whitened == nullptr) return false;
    }
    return _state->compress(pixels, w, h, rgba, whitened);
}

std::span<const uint8_t> JpegEncoder::bytes() const {
    return {_state->out.data(), _state->size};
}

}  // namespace velto::host
