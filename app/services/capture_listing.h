#pragma once

#include "capture_item.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace velto {

// The result of listing the capture folders: the newest captures, or why a folder's existence
// could not be determined.
struct CaptureListing {
    std::vector<Capture> items;
    QString error;
};

// Lists the direct entries of both folders: files (links followed) whose lower-cased extension
// is .png, .jpg or .jpeg in images and .mp4 in videos; newest first, at most limit. A missing
// folder lists nothing; an entry that vanishes or whose time cannot be read is left out.
// Safe to run on any thread.
CaptureListing listCaptures(const QString& images, const QString& videos, std::size_t limit);

}  // namespace velto
