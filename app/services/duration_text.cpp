/*
 * Formats a duration as clock text, with negative values shown as 0:00.
 */
#include "duration_text.h"

namespace velto {

QString fmtDuration(std::chrono::milliseconds d) {
    const qint64 s =
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(d).count());
    // 3,725,900 ms is 3725 s, split into 1, 2 and 5: "1:02:05".
    const qint64 h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (h == 0) return QStringLiteral("%1:%2").arg(m).arg(two(sec));
    return QStringLiteral("%1:%2:%3").arg(h).arg(two(m), two(sec));
}

}  // namespace velto
