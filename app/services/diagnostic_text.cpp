/*
 * Collects an encoder's printed text up to a bound and picks out its last line.
 */
#include "diagnostic_text.h"

#include <QRegularExpression>

namespace velto {

void DiagnosticText::append(const QString& chunk) {
    if (text_.size() < limit) text_ += chunk;
}

QString DiagnosticText::lastLine() const {
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]+"));
    const QStringList lines = text_.trimmed().split(lineBreak, Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    // Reached only when nothing but whitespace was collected.
    return {};
}

}  // namespace velto
