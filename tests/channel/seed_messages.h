#pragma once

#include <QByteArray>

#include <vector>

namespace velto::channel {

// Encoded calls and replies as the app and host really exchange them, for fuzzing and benchmarks.
std::vector<QByteArray> seedMessages();

}  // namespace velto::channel
