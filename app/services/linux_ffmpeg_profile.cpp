#include "linux_ffmpeg_profile.h"

#include <QRegularExpression>

namespace velto {
namespace {

// The captured rectangle: the monitor's own even-sized extent when the area covers it.
QRect capturedRect(const SegmentSetup& s) {
    if (!coversMonitor(s)) return s.area;
    return {s.monitor.topLeft(), QSize(s.monitor.width() & ~1, s.monitor.height() & ~1)};
}

QStringList encoder(VideoCodec codec) {
    if (codec == VideoCodec::h264) return {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "23"};
    return {"-c:v", "mpeg4", "-q:v", "3"};
}

}  // namespace

LinuxFfmpegProfile::LinuxFfmpegProfile(QString display) : display_(std::move(display)) {}

// x11grab offsets are root-window coordinates, the desktop pixels of an X screen. Probing the
// display would buffer up to 5 MB of frames before the first progress report, and that footage
// would lie outside the recorded time; a fixed output rate gives every segment the same time base,
// which joining them by stream copy needs.
QStringList LinuxFfmpegProfile::segmentArgs(const SegmentSetup& s) const {
    const QRect r = capturedRect(s);
    QStringList args = s.frames.isEmpty() ? grabInput(r) : pipeInput(s);
    // Audio packets are small; a deep queue keeps the microphone from stalling the capture.
    if (s.mic) args += {"-thread_queue_size", "1024", "-f", "pulse", "-i", s.micDevice};
    // A scaled monitor's pictures have more pixels than the area: the video keeps the area's size.
    if (!s.frames.isEmpty() && s.framesSize != s.area.size())
        args += {"-vf", QStringLiteral("scale=%1:%2").arg(s.area.width()).arg(s.area.height())};
    args += {"-r", "30", "-pix_fmt", "yuv420p"};
    args += encoder(s.codec);
    if (s.mic) args += {"-c:a", "aac", "-b:a", "160k"};
    // Fragments of at most a second after an index written first, each written out at once: a
    // segment cut off by a crash or a kill stays readable up to its last fragment, so it can
    // still be recovered.
    args += {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"};
    args += {"-frag_duration", "1000000", "-flush_packets", "1"};
    args += s.file;
    return args;
}

QStringList LinuxFfmpegProfile::grabInput(const QRect& r) const {
    return {"-hide_banner",
            "-y",
            "-f",
            "x11grab",
            "-framerate",
            "30",
            "-draw_mouse",
            "1",
            "-probesize",
            "32",
            "-analyzeduration",
            "0",
            "-video_size",
            QStringLiteral("%1x%2").arg(r.width()).arg(r.height()),
            "-i",
            QStringLiteral("%1+%2,%3").arg(display_).arg(r.x()).arg(r.y())};
}

// A named pipe rather than the standard input, which keeps carrying the "q" that ends a segment.
QStringList LinuxFfmpegProfile::pipeInput(const SegmentSetup& s) const {
    return {"-hide_banner",
            "-y",
            "-f",
            "rawvideo",
            "-pix_fmt",
            "bgr0",
            "-video_size",
            QStringLiteral("%1x%2").arg(s.framesSize.width()).arg(s.framesSize.height()),
            "-framerate",
            "30",
            "-i",
            s.frames};
}

QStringList LinuxFfmpegProfile::microphoneListArgs() const {
    return {"-hide_banner", "-sources", "pulse"};
}

// Lines look like "* name [description] (none)", the star marking the default source. Pulse
// names the monitor of an output "<sink>.monitor".
QStringList LinuxFfmpegProfile::parseMicrophones(const QString& listing) const {
    static const QRegularExpression source(QStringLiteral(R"(^[* ] (.+?) \[)"),
                                           QRegularExpression::MultilineOption);
    QStringList names;
    for (const auto& m : source.globalMatch(listing)) {
        const QString name = m.captured(1);
        if (!name.endsWith(QLatin1String(".monitor"))) names += name;
    }
    return names;
}

}  // namespace velto
