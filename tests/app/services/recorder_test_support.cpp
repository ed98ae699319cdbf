/*
 * Stands in for the two outside parties of a recording, the ffmpeg program and the host side of
 * the native channel, and keeps a record of what each was asked. The encoder is a bash script that
 * logs its runs to files beside itself, which the tests read back; the host answers calls over an
 * in-process messenger pair from a table of replies. Small helpers build monitors and sound files,
 * and wait on conditions.
 */
#include "recorder_test_support.h"

#include "native.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace velto::test {
namespace {

using channel::MethodCall;
using channel::MethodChannel;
using channel::Reply;

class TemporaryDataDir : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("APPDATA", dir_.path().toUtf8());
    }

private:
    QTemporaryDir dir_;
};

// Runs ahead of every body, so a run is logged even when the body fails at once. The arguments are
// joined by spaces into one line per run, and out holds the last one, the output path. The logged
// pid stays right when the body uses exec, which keeps the process id.
const char* const stubPrelude = R"(#!/bin/bash
dir=$(dirname "$0")
echo "$*" >> "$dir/runs"
echo $$ >> "$dir/pids"
out="${@: -1}"
)";

QStringList linesOf(const QString& file) {
    QFile f(file);
    // The logs appear with the first run, so a missing file means that nothing was started and
    // gives an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Registered before main runs, so the data folder is set before anything reads it.
[[maybe_unused]] const auto* const temporaryDataDir =
    ::testing::AddGlobalTestEnvironment(new TemporaryDataDir);

}  // namespace

ScriptedHost::ScriptedHost()
    : pair_(channel::Messenger::createPair()),
      app_(*pair_.first, Native::channelName),
      host_(*pair_.second, Native::channelName) {
    Native::attach(&app_);
    host_.setCallHandler([this](MethodCall call, MethodChannel::Respond respond) {
        calls.push_back(call);
        if (call.method == QLatin1String("loopbackStart") && onLoopbackStart)
            onLoopbackStart(*call.argument.asMap()->at("path").asString());
        // A method without a scripted answer still succeeds, with an empty value, so no caller is
        // left waiting.
        const auto it = replies.find(call.method);
        respond(it == replies.end() ? Reply::success({}) : it->second);
    });
}

ScriptedHost::~ScriptedHost() {
    Native::attach(nullptr);
}

void ScriptedHost::answer(const QString& method, const channel::Value& value) {
    replies.insert_or_assign(method, Reply::success(value));
}

QStringList ScriptedHost::methods() const {
    QStringList out;
    for (const MethodCall& c : calls) out += c.method;
    return out;
}

FfmpegStub::FfmpegStub(const QString& body) {
    QFile script(path());
    script.open(QIODevice::WriteOnly);
    script.write(stubPrelude + body.toUtf8() + '\n');
    // Closed before any run, because Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FfmpegStub::path() const {
    return dir_.filePath(QStringLiteral("ffmpeg"));
}

QStringList FfmpegStub::runs() const {
    return linesOf(dir_.filePath(QStringLiteral("runs")));
}

std::vector<qint64> FfmpegStub::pids() const {
    std::vector<qint64> out;
    for (const QString& line : linesOf(dir_.filePath(QStringLiteral("pids"))))
        out.push_back(line.toLongLong());
    return out;
}

Monitor monitorAt(int x, int y, int w, int h) {
    return Monitor(channel::Map{{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"scale", 1.0}});
}

bool writeSineWav(const QString& path, double seconds) {
    constexpr int rate = 48000, channels = 2;
    const auto frames = static_cast<quint32>(seconds * rate);
    const quint32 dataBytes = frames * channels * 2;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining headers plus the
    // samples. One second gives 48000 frames, 192000 data bytes and 192036 here.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < frames; ++i) {
        const auto v = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        out << v << v;
    }
    return out.status() == QDataStream::Ok;
}

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Events are processed during the wait, so timers and coroutines under test keep advancing.
    return QTest::qWaitFor(done, int(timeout.count()));
}

// A zombie still answers kill(); its /proc status says so.
bool processAlive(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    return !status.readAll().contains("State:\tZ");
}

}  // namespace velto::test
