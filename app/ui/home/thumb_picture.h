#pragma once

#include "services/capture_item.h"

#include <QImage>

namespace velto::home {

// What a gallery tile shows of its capture.
struct ThumbPicture {
    enum class Kind { picture, broken, film };
    Kind kind = Kind::film;
    QImage image;  // only for a picture
};

// Pictures are decoded at this width at most (pixels).
inline constexpr int thumbWidth = 460;

// Reads the capture's picture (an image file itself, a video's thumbnail file) scaled down to
// thumbWidth: broken when it cannot be decoded, film for a video without thumbnail. Safe on any
// thread; slow (it reads and decodes a file).
ThumbPicture readThumbPicture(const Capture& capture);

}  // namespace velto::home
