#pragma once

#include <QCoroTask>
#include <QProcess>
#include <QStringList>

namespace velto {

// Starts the program and completes once it has started (true, even if it has exited since) or
// has failed to start (false).
// QCoro's own start() waits out its whole timeout for a program that does not exist.
QCoro::Task<bool> launchProcess(QProcess& process, QString program, QStringList args);

}  // namespace velto
