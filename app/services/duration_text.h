#pragma once

#include <QString>

#include <chrono>

namespace velto {

// M:SS below an hour, H:MM:SS from one hour on; partial seconds are dropped.
QString fmtDuration(std::chrono::milliseconds d);

}  // namespace velto
