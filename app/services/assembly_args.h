#pragma once

#include <QString>
#include <QStringList>

namespace velto {

// The size limits of the assembly, in bytes: a segment counts above segmentMinBytes, the system
// sound above soundMinBytes, and the final video from videoMinBytes on.
constexpr qint64 segmentMinBytes = 1000;
constexpr qint64 soundMinBytes = 4096;
constexpr qint64 videoMinBytes = 1000;

// The concat demuxer's list: one "file '<path>'" line per file, apostrophes escaped as '\''.
QString concatList(const QStringList& files);

// The encoder arguments after "-hide_banner", "-y".
QStringList joinArgs(const QString& list, const QString& joined);
// The final file: the video stream copied, the system sound (empty when not used) mixed with the
// microphone track or taken alone, laid out for quick playback start.
QStringList finalArgs(const QString& video, const QString& sound, bool mic, const QString& output);
// One frame 0.3 s into the video, 480 pixels wide.
QStringList thumbnailArgs(const QString& video, const QString& thumb);

}  // namespace velto
