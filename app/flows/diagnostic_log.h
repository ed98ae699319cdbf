#pragma once

#include <QString>

namespace velto {

// Appends one line, with the time, to "diagnostics.log" in the data folder, so that failures
// nobody awaits are kept for a bug report without filling the console. The file holds about
// 256 KiB: past that it starts afresh and the previous one is kept as "diagnostics.old.log".
// A log that cannot be written is given up silently.
void logDiagnostic(const QString& line);

}  // namespace velto
