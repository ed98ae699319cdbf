/*
 * Formats a capture's time for its tile, comparing local calendar days rather than elapsed hours:
 * a capture from 23:59 already gets its full date at 00:01.
 */
#include "when_label.h"

#include "settings/settings.h"

namespace velto::home {

QString whenLabel(const QDateTime& modified, const QDateTime& now) {
    const QDateTime local = modified.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date())
        return velto::tr("Aujourd'hui", "Today") + QLatin1Char(' ') + time;
    return local.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + time;
}

}  // namespace velto::home
