#pragma once

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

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

// A window's outer rectangle in root coordinates, as the X server reports it.
inline QRect geometryOf(const QString& window) {
    const QString info = runTool("xwininfo", {"-id", window});
    auto field = [&](const char* name) {
        const auto m = QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(name)).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -99999;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

}  // namespace velto::e2e
