#pragma once

#include "method_channel.h"
#include "services/monitor.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace velto::test {

// Linking this support points the data folder (settings, thumbnails, the working folder) at a
// temporary folder for the whole test program.

// A host on the native channel that answers the recorder's calls and records them.
class ScriptedHost {
public:
    ScriptedHost();
    ~ScriptedHost();

    // Replies by method; methods not listed answer success with null.
    std::map<QString, channel::Reply> replies;
    void answer(const QString& method, const channel::Value& value);
    // Run for "loopbackStart" with the WAV path before the reply is sent.
    std::function<void(const QString& path)> onLoopbackStart;
    std::vector<channel::MethodCall> calls;
    // The methods called, in order.
    QStringList methods() const;

private:
    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair_;
    channel::MethodChannel app_;
    channel::MethodChannel host_;
};

// A stand-in for ffmpeg: a shell script that notes each run and then does what the test wrote.
// The body sees "$out", the last argument (the file the encoder would write).
class FfmpegStub {
public:
    explicit FfmpegStub(const QString& body);
    QString path() const;
    // The argument lists of the runs so far, one string each, arguments separated by spaces.
    QStringList runs() const;
    // The process ids of the runs so far.
    std::vector<qint64> pids() const;

private:
    QTemporaryDir dir_;
};

Monitor monitorAt(int x, int y, int w, int h);
// A stereo 16-bit 48 kHz WAV of a 440 Hz sine.
bool writeSineWav(const QString& path, double seconds);
// Runs the event loop until the predicate holds or the timeout passes; whether it held.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
bool processAlive(qint64 pid);

}  // namespace velto::test
