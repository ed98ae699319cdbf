#include "jpeg_scan.h"

#include <cstdint>

namespace velto {
namespace {

constexpr uint8_t startOfScan = 0xDA, endOfImage = 0xD9;

bool standalone(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

class JpegWalker {
public:
    explicit JpegWalker(const QByteArray& data)
        : p_(reinterpret_cast<const uint8_t*>(data.constData())), n_(data.size()) {}

    bool complete() {
        pos_ = 2;
        while (true) {
            const int marker = nextMarker();
            if (marker < 0) return false;
            if (marker == endOfImage) return true;
            if (standalone(uint8_t(marker))) continue;
            if (!skipSegment()) return false;
            if (marker == startOfScan) skipEntropyData();
        }
    }

private:
    // The marker byte after 0xFF (and any fill bytes), or -1 when the data ends or is not a marker.
    int nextMarker() {
        if (pos_ >= n_ || p_[pos_] != 0xFF) return -1;
        while (pos_ < n_ && p_[pos_] == 0xFF) ++pos_;
        return pos_ < n_ ? p_[pos_++] : -1;
    }

    bool skipSegment() {
        if (pos_ + 2 > n_) return false;
        const qsizetype length = (qsizetype(p_[pos_]) << 8) | p_[pos_ + 1];
        if (length < 2) return false;
        pos_ += length;
        return pos_ <= n_;
    }

    // Leaves pos_ on the 0xFF of the first marker that is not stuffing or a restart marker.
    void skipEntropyData() {
        while (pos_ + 1 < n_) {
            if (p_[pos_] == 0xFF) {
                const uint8_t next = p_[pos_ + 1];
                if (next != 0x00 && next != 0xFF && !standalone(next)) return;
                pos_ += next == 0xFF ? 1 : 2;
            } else {
                ++pos_;
            }
        }
        pos_ = n_;
    }

    const uint8_t* p_;
    qsizetype n_;
    qsizetype pos_ = 0;
};

}  // namespace

bool looksLikeJpeg(const QByteArray& data) {
    return data.size() >= 2 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8;
}

bool jpegIsComplete(const QByteArray& data) {
    return looksLikeJpeg(data) && JpegWalker(data).complete();
}

}  // namespace velto
