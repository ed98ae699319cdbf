#pragma once

#include "services/capture_item.h"
#include "services/thumb_store.h"

#include <QImage>

namespace velto::home {

using velto::thumbWidth;

// What a gallery tile shows of its capture.
struct ThumbPicture {
    enum class Kind { picture, broken, film };
    Kind kind = Kind::film;
    QImage image;  // only for a picture
};

// Reads the capture's picture (an image file itself, a video's thumbnail file) scaled down to
// thumbWidth: broken when it cannot be decoded, film for a video without thumbnail. A picture
// wider than thumbWidth is kept reduced in the store in cacheDir and read from there the next
// time; with `keepLater`, it is not kept here but *keepLater is set to its file as it was found,
// for the caller's ThumbStore::keep when it has time. Safe on any thread; slow (it reads and
// decodes files).
ThumbPicture readThumbPicture(const Capture& capture,
                              const QString& cacheDir = ThumbStore::defaultDir(),
                              QFileInfo* keepLater = nullptr);

}  // namespace velto::home
