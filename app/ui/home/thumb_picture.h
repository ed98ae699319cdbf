#pragma once

#include "services/capture_item.h"
#include "services/thumb_store.h"

#include <QFileInfo>
#include <QImage>

#include <optional>

namespace velto::home {

using velto::thumbWidth;

// What a gallery tile shows of its capture.
struct ThumbPicture {
    enum class Kind { picture, broken, film };
    Kind kind = Kind::film;
    QImage image;  // only for a picture
};

// A tile's picture as read, and what is left to keep of it.
struct ThumbRead {
    ThumbPicture picture;
    // When the picture was reduced from its file and the store has no copy of it yet: the file as
    // it was found, which names the copy for the caller to keep (ThumbStore::keep) when it has
    // time.
    std::optional<QFileInfo> unkept;
};

// Reads the capture's picture (an image file itself, a video's thumbnail file) scaled down to
// thumbWidth: broken when it cannot be decoded, film for a video without thumbnail. A picture
// wider than thumbWidth is read from its reduced copy in the store in cacheDir when there is one.
// Safe on any thread; slow (it reads and decodes files).
ThumbRead readThumbPicture(const Capture& capture,
                           const QString& cacheDir = ThumbStore::defaultDir());

}  // namespace velto::home
