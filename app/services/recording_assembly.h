#pragma once

#include "working_folder.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

// What a recording left in its working folder.
struct RecordingPieces {
    WorkingFolder folder;
    QStringList segments;   // segment files whose encoder started, in recording order
    bool loopback = false;  // the host recorded the system sound into "sys.wav"
    bool mic = false;       // the segments carry a microphone track
    // When the recording was made, which names the video; none: now.
    std::optional<QDateTime> recordedAt = std::nullopt;
};

// Puts a stopped recording together: joins the segments, mixes in the system sound, writes the
// final file in the working folder, makes its gallery thumbnail, moves it whole into the
// library's videos folder and removes the working folder. The video stream is never re-encoded.
// Nobody, the gallery included, ever sees a video in the folder that is still being written.
class RecordingAssembly {
public:
    RecordingAssembly(QString ffmpeg, RecordingPieces pieces);

    // The saved video, or empty when there was nothing to save or the encoder wrote no usable
    // file; the working folder then stays. Throws when the encoder cannot be started or the
    // library cannot give a file name.
    QCoro::Task<QString> run();
    // The folder holds recorded material worth keeping when saving it failed.
    bool hasMaterial() const;

private:
    QStringList keptSegments() const;
    QString usableSound() const;
    QCoro::Task<QString> inputVideo(QStringList kept);
    QCoro::Task<> makeThumbnail(QString video, QString named);

    QString ffmpeg_;
    RecordingPieces pieces_;
};

}  // namespace velto
