#include "exit_signals.h"

namespace velto::host {

// Systems without POSIX signals end a program through its window (or their own messages), which
// reaches the program's closing path already.
struct ExitSignals::Watch {};

ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {}

ExitSignals::~ExitSignals() = default;

}  // namespace velto::host
