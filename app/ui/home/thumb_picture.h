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

// Where reduced copies of large pictures are kept between runs: "thumbcache" in the data folder.
QString thumbCacheDir();

// Reads the capture's picture (an image file itself, a video's thumbnail file) scaled down to
// thumbWidth: broken when it cannot be decoded, film for a video without thumbnail. A picture
// wider than thumbWidth is kept reduced in cacheDir, named after its path, size and time, and
// read from there the next time. Safe on any thread; slow (it reads and decodes files).
ThumbPicture readThumbPicture(const Capture& capture, const QString& cacheDir = thumbCacheDir());

}  // namespace velto::home
