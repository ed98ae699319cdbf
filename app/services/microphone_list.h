#pragma once

#include "ffmpeg_profile.h"

#include <QCoroTask>
#include <QStringList>

namespace velto {

// The names of the audio capture devices the encoder can record from, in the order it lists
// them; empty when the listing fails.
QCoro::Task<QStringList> listMicrophones();
QCoro::Task<QStringList> listMicrophones(QString ffmpeg,
                                         std::shared_ptr<const FfmpegProfile> profile);

}  // namespace velto
