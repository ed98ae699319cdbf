#include "capture_listing.h"

#include "path_probe.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

namespace velto {
namespace {

namespace fs = std::filesystem;
using Extensions = std::initializer_list<const char*>;

struct Found {
    fs::path file;
    fs::file_time_type modified;
};

// Compares the native characters of an extension (".PNG") with a lower-case one (".png").
bool sameExtension(const fs::path::string_type& ext, const char* lower) {
    for (auto c : ext) {
        const auto folded = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        if (*lower == 0 || folded != static_cast<unsigned char>(*lower++)) return false;
    }
    return *lower == 0;
}

bool accepted(const fs::path& file, Extensions extensions) {
    const fs::path ext = file.extension();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* e) { return sameExtension(ext.native(), e); });
}

// False with an error when the folder's existence cannot be determined. Entries that vanish or
// cannot be examined are left out; a folder that cannot be read lists what was read.
bool listFolder(const QString& folder, Extensions extensions, std::vector<Found>& out,
                QString& error) {
    const PathProbe probe = probePath(folder, true);
    if (!probe.error.isEmpty()) {
        error = QStringLiteral("Exists failed: %1 (%2)").arg(folder, probe.error);
        return false;
    }
    if (!probe.isFolder) return true;
    std::error_code ec;
    for (fs::directory_iterator it(toStdPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!accepted(it->path(), extensions)) continue;
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        const fs::file_time_type modified = it->last_write_time(entryError);
        if (!entryError) out.push_back({it->path(), modified});
    }
    return true;
}

QDateTime localTime(fs::file_time_type t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(file_clock::to_sys(t).time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count());
}

}  // namespace

CaptureListing listCaptures(const QString& images, const QString& videos, std::size_t limit) {
    std::vector<Found> found;
    CaptureListing listing;
    if (!listFolder(images, {".png", ".jpg", ".jpeg"}, found, listing.error) ||
        !listFolder(videos, {".mp4"}, found, listing.error))
        return listing;
    const auto newestFirst = [](const Found& a, const Found& b) { return a.modified > b.modified; };
    const auto kept = found.begin() + std::ptrdiff_t(std::min(limit, found.size()));
    std::partial_sort(found.begin(), kept, found.end(), newestFirst);
    for (auto it = found.begin(); it != kept; ++it) {
        try {
            listing.items.emplace_back(fromStdPath(it->file), localTime(it->modified));
        } catch (const std::system_error&) {
            // A name that is not valid in the file-name encoding cannot be opened by the app.
        }
    }
    return listing;
}

}  // namespace velto
