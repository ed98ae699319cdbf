#pragma once

#include <QDateTime>
#include <QString>

namespace velto::home {

// A gallery tile's date, in local time: "Aujourd'hui 09:05" / "Today 09:05" on the day of now,
// else "07/03/2025 09:05" in both languages.
QString whenLabel(const QDateTime& modified, const QDateTime& now);

}  // namespace velto::home
