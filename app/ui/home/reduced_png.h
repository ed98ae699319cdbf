#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace velto::home {

// Reads an opaque, non-interlaced PNG file (what screenshots are) straight down to `width`
// pixels wide, averaging the pixels each reduced pixel covers. Plain 8-bit RGB, the kind
// screenshots are, is inflated in one go with libdeflate (several times faster than zlib) into a
// buffer each worker thread keeps; other opaque kinds are read row by row with libpng. Neither
// scales a full-size picture. Nothing when the file is another kind of PNG (transparency,
// interlacing), not wider than `width` or not a PNG at all, so the caller uses the general
// reader; a null image when it is a PNG of that kind that cannot be decoded. Safe on any thread.
std::optional<QImage> readReducedPng(const QString& path, int width);

}  // namespace velto::home
