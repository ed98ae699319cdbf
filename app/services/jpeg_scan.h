#pragma once

#include <QByteArray>

namespace velto {

// The data begins with a JPEG start-of-image marker.
bool looksLikeJpeg(const QByteArray& data);

// Walks the JPEG's segments and entropy-coded data up to its end-of-image marker; false when
// the data ends first. Data after the marker (camera trailers, embedded videos) is allowed, and
// an embedded thumbnail's own end marker is skipped with the segment that holds it.
bool jpegIsComplete(const QByteArray& data);

}  // namespace velto
