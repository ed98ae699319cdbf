#pragma once

#include <QByteArray>
#include <QFuture>

#include <memory>
#include <optional>

#include "bytes.h"

namespace velto::host {

// A picture handed over by the app: w × h pixels, rows from the top, B,G,R,A unless rgba.
// The bytes are shared with the call that brought them, never copied.
struct Picture {
    channel::Bytes pixels;
    int w = 0;
    int h = 0;
    bool rgba = false;
};

// True when w and h are positive and the pixels hold at least w × h × 4 bytes.
bool holdsPixels(const Picture& picture);

// True when both describe the same pixels: confirming a screenshot sends one picture to the
// clipboard and then to a file, each time in a message of its own.
bool samePicture(const Picture& a, const Picture& b);

// The PNG file of the last picture asked for, encoded once on a worker thread and shared by
// everyone who asks for the same picture. GUI thread only; the encoding itself runs elsewhere.
class SharedPng {
public:
    SharedPng();
    ~SharedPng();
    SharedPng(const SharedPng&) = delete;
    SharedPng& operator=(const SharedPng&) = delete;

    // The file's bytes when ready, or an empty array for a picture that cannot be encoded (empty,
    // too large, out of memory).
    QFuture<QByteArray> png(const Picture& picture);

private:
    struct Worker;

    std::shared_ptr<Worker> worker_;
    std::optional<Picture> last_;
    QFuture<QByteArray> encoded_;
};

}  // namespace velto::host
