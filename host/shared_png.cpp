#include "shared_png.h"

#include <QtConcurrent>

#include <cstring>
#include <mutex>
#include <new>

#include "png_encoder.h"

namespace velto::host {

bool holdsPixels(const Picture& picture) {
    return picture.w > 0 && picture.h > 0 && picture.pixels.size() / 4 / picture.w >= picture.h;
}

bool samePicture(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h || a.rgba != b.rgba || a.pixels.size() != b.pixels.size())
        return false;
    return a.pixels.data() == b.pixels.data() ||
           std::memcmp(a.pixels.data(), b.pixels.data(), size_t(a.pixels.size())) == 0;
}

// The lock lets a new picture wait for the one still being encoded instead of sharing the
// encoder's buffers with it. Once the file is copied out they are given back: only the file is
// kept for a paste or a save, and fresh buffers come cheap (ScratchBuffer).
struct SharedPng::Worker {
    std::mutex lock;
    PngEncoder encoder;

    QByteArray encode(const Picture& picture) {
        const std::lock_guard hold(lock);
        QByteArray file;
        try {
            if (encoder.encode(picture.pixels.data(), picture.w, picture.h, picture.rgba)) {
                file = QByteArray(qsizetype(encoder.size()), Qt::Uninitialized);
                char* out = file.data();
                for (const auto piece : encoder.pieces()) {
                    std::memcpy(out, piece.data(), piece.size());
                    out += piece.size();
                }
            }
        } catch (const std::bad_alloc&) {
            file.clear();
        }
        encoder.releaseBuffers();
        return file;
    }
};

SharedPng::SharedPng() : worker_(std::make_shared<Worker>()) {}

SharedPng::~SharedPng() = default;

QFuture<QByteArray> SharedPng::png(const Picture& picture) {
    // The newest buffer is kept for the next comparison: keeping the first of a run of equal
    // screenshots would hold its whole frame alive beside the later ones.
    if (last_ && samePicture(*last_, picture)) {
        last_ = picture;
        return encoded_;
    }
    if (!holdsPixels(picture)) return QtFuture::makeReadyFuture(QByteArray());
    last_ = picture;
    encoded_ = QtConcurrent::run([worker = worker_, picture] { return worker->encode(picture); });
    return encoded_;
}

}  // namespace velto::host
