#pragma once

#include <QProcess>
#include <QStringList>

#include <optional>

namespace velto::e2e {

// Runs an X11 command-line tool and returns its standard output, trimmed.
inline QString runTool(const QString& program, const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Visible top-level windows whose name is exactly the given title.
inline QStringList visibleWindows(const QString& title) {
    const QString out =
        runTool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

}  // namespace velto::e2e
