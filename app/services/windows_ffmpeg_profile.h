#pragma once

#include "ffmpeg_profile.h"

namespace velto {

// Windows: desktop duplication (ddagrab) or GDI (gdigrab) capture, DirectShow microphones, the
// Media Foundation H.264 encoder.
class WindowsFfmpegProfile : public FfmpegProfile {
public:
    QStringList segmentArgs(const SegmentSetup& setup) const override;
    bool hasOutputInput() const override { return true; }
    QString executableName() const override { return QStringLiteral("ffmpeg.exe"); }
    QStringList microphoneListArgs() const override;
    QProcess::ProcessChannel microphoneListChannel() const override {
        return QProcess::StandardError;
    }
    // The quoted names followed by " (audio)".
    QStringList parseMicrophones(const QString& listing) const override;
};

}  // namespace velto
