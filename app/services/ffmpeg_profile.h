#pragma once

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace velto {

// The video encoder of a segment: the profile's H.264 encoder first, the mpeg4 software encoder
// as the plain fallback.
enum class VideoCodec { h264, mpeg4 };

// Everything one segment's encoder command depends on. Rectangles are in desktop pixels.
struct SegmentSetup {
    QRect monitor;
    QRect area;  // width and height already even
    int outputIndex = -1;
    VideoCodec codec = VideoCodec::h264;
    bool mic = false;
    QString micDevice;
    QString file;
    // Where the system hands the screen's raw pictures over ("bgr0", framesSize, 30 a second),
    // for systems whose encoder cannot grab the screen; empty: the encoder grabs it.
    QString frames{};
    QSize framesSize{};
};

// The platform's way of driving ffmpeg: the capture and encoder arguments of a segment and the
// listing of microphones.
class FfmpegProfile {
public:
    virtual ~FfmpegProfile() = default;

    // The whole argument list of one segment's encoder.
    virtual QStringList segmentArgs(const SegmentSetup& setup) const = 0;
    // Whether a capture input bound to a display output exists, to fall back from when the
    // encoder does not start with it.
    virtual bool hasOutputInput() const = 0;
    // The executable's name, as looked up beside the application and on the search path.
    virtual QString executableName() const = 0;

    virtual QStringList microphoneListArgs() const = 0;
    // The channel the listing is printed on.
    virtual QProcess::ProcessChannel microphoneListChannel() const = 0;
    virtual QStringList parseMicrophones(const QString& listing) const = 0;
};

// The area covers the whole monitor: it starts at the monitor's origin and reaches its even-sized
// extent.
bool coversMonitor(const SegmentSetup& setup);

// The profile of the platform this program was built for.
std::shared_ptr<const FfmpegProfile> platformFfmpegProfile();

}  // namespace velto
