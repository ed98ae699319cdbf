#pragma once

#include "ffmpeg_profile.h"

namespace velto {

// Linux: x11grab capture of the X display, or the raw pictures a Wayland desktop casts; PulseAudio
// microphones, libx264.
class LinuxFfmpegProfile : public FfmpegProfile {
public:
    // display: the X display name as in DISPLAY, e.g. ":0".
    explicit LinuxFfmpegProfile(QString display);

    QStringList segmentArgs(const SegmentSetup& setup) const override;
    bool hasOutputInput() const override { return false; }
    QString executableName() const override { return QStringLiteral("ffmpeg"); }
    QStringList microphoneListArgs() const override;
    QProcess::ProcessChannel microphoneListChannel() const override {
        return QProcess::StandardOutput;
    }
    // The Pulse sources of an "ffmpeg -sources pulse" listing, monitors of outputs left out.
    QStringList parseMicrophones(const QString& listing) const override;

private:
    // The X display's pixels, x11grab.
    QStringList grabInput(const QRect& r) const;
    // Raw pictures the system hands over through a pipe (a Wayland desktop's screen cast).
    QStringList pipeInput(const SegmentSetup& s) const;

    QString display_;
};

}  // namespace velto
