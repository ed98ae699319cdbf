#pragma once

#include "ffmpeg_profile.h"

#include <QCoroTask>
#include <QStringList>

#include <chrono>

namespace velto {

// The names of the audio capture devices the encoder can record from, in the order it lists
// them; empty when the listing fails or stays silent for `limit` (a sound server that does
// not answer).
QCoro::Task<QStringList> listMicrophones();
QCoro::Task<QStringList> listMicrophones(QString ffmpeg,
                                         std::shared_ptr<const FfmpegProfile> profile,
                                         std::chrono::milliseconds limit);

}  // namespace velto
