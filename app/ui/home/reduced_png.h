#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace velto::home {

// Reads an opaque, non-interlaced PNG file (what screenshots are) straight down to `width`
// pixels wide, averaging the pixels each reduced pixel covers, row by row as the file is
// inflated: the full-size picture is never held in memory, which for a 4K screenshot saves a
// 33 MB buffer and its scaling. Nothing when the file is another kind of PNG (transparency,
// interlacing) or not a PNG at all, so the caller uses the general reader; a null image when it
// is a PNG of that kind that cannot be decoded. Safe on any thread.
std::optional<QImage> readReducedPng(const QString& path, int width);

}  // namespace velto::home
