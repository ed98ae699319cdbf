/*
 * Builds the ffmpeg command lines that record a segment and list the microphones, and picks the
 * names out of that listing. The sign of outputIndex selects the capture: negative means gdigrab,
 * otherwise ddagrab, and conversion has to follow the same choice as the input. Order matters in
 * segmentArgs, since ffmpeg applies options to the next input or output named: inputs first, then
 * conversion and codecs, the file last.
 */
#include "windows_ffmpeg_profile.h"

#include <QRegularExpression>

namespace velto {
namespace {

QString num(int v) {
    return QString::number(v);
}

QString size(const QRect& r) {
    return num(r.width()) + u'x' + num(r.height());
}

// GDI offsets are virtual-desktop coordinates: negative left of or above the primary monitor.
QStringList gdiInput(const SegmentSetup& s) {
    return {"-f",          "gdigrab",
            "-framerate",  "30",
            "-draw_mouse", "1",
            "-offset_x",   num(s.area.x()),
            "-offset_y",   num(s.area.y()),
            "-video_size", size(s.area),
            "-i",          "desktop"};
}

// Desktop-duplication offsets are relative to the monitor; a full area is taken at the output's
// own size.
QStringList duplicationInput(const SegmentSetup& s) {
    QString source =
        QStringLiteral("ddagrab=output_idx=%1:framerate=30:draw_mouse=1").arg(s.outputIndex);
    // On a monitor starting at x = 1920, an area at x = 2020 gets offset_x = 100.
    if (!coversMonitor(s))
        source += QStringLiteral(":offset_x=%1:offset_y=%2:video_size=%3")
                      .arg(s.area.x() - s.monitor.x())
                      .arg(s.area.y() - s.monitor.y())
                      .arg(size(s.area));
    // ddagrab is a filter, not a device, so it comes in through lavfi.
    return {"-f", "lavfi", "-i", source};
}

QString pixelFormat(VideoCodec codec) {
    return codec == VideoCodec::h264 ? QStringLiteral("nv12") : QStringLiteral("yuv420p");
}

QStringList conversion(const SegmentSetup& s) {
    // gdigrab's frames are already in main memory; ddagrab's stay on the graphics card until
    // hwdownload fetches them as bgra, and only then can they be converted for the encoder.
    if (s.outputIndex < 0) return {"-pix_fmt", pixelFormat(s.codec)};
    return {"-vf", "hwdownload,format=bgra,format=" + pixelFormat(s.codec)};
}

QStringList encoder(VideoCodec codec) {
    // The two scales run in opposite directions: a higher -quality is better, but a lower -q:v is.
    if (codec == VideoCodec::h264)
        return {"-c:v", "h264_mf", "-rate_control", "quality", "-quality", "70"};
    return {"-c:v", "mpeg4", "-q:v", "3"};
}

}  // namespace

QStringList WindowsFfmpegProfile::segmentArgs(const SegmentSetup& s) const {
    // With -y an existing file is overwritten; ffmpeg would otherwise ask first.
    QStringList args{"-hide_banner", "-y"};
    args += s.outputIndex < 0 ? gdiInput(s) : duplicationInput(s);
    if (s.mic) args += {"-f", "dshow", "-audio_buffer_size", "50", "-i", "audio=" + s.micDevice};
    args += conversion(s);
    args += encoder(s.codec);
    if (s.mic) args += {"-c:a", "aac", "-b:a", "160k"};
    args += s.file;
    return args;
}

QStringList WindowsFfmpegProfile::microphoneListArgs() const {
    return {"-hide_banner", "-list_devices", "true", "-f", "dshow", "-i", "dummy"};
}

QStringList WindowsFfmpegProfile::parseMicrophones(const QString& listing) const {
    // A line holding "Microphone (USB)" (audio) yields Microphone (USB); devices marked (video) do
    // not match.
    static const QRegularExpression device(QStringLiteral(R"re("([^"]+)" \(audio\))re"));
    QStringList names;
    for (const auto& m : device.globalMatch(listing)) names += m.captured(1);
    return names;
}

}  // namespace velto
