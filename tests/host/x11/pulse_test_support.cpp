/*
 * Gives the recorder tests a known sound and a PulseAudio server to play it on, then finds the
 * tone again in recorded samples. A server object runs a pulseaudio child with a socket in its own
 * temporary folder, and a scoped object points PULSE_SERVER at it for this process and the
 * programs it starts later, paplay among them. The helpers block the calling thread while they
 * wait for a child.
 */
#include "tests/host/x11/pulse_test_support.h"

#include <cmath>
#include <numbers>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

namespace velto::host::test {
namespace {

constexpr int kToneRate = 44100;

// Callers name T explicitly because it fixes the field's width in the file; the bytes are
// little-endian on any host, as WAV requires.
template <class T>
void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

QByteArray pcm16MonoHeader(uint32_t dataSize) {
    QByteArray header("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 gives 36.
    put<uint32_t>(header, 36 + dataSize);
    header += "WAVEfmt ";
    put<uint32_t>(header, 16);
    put<uint16_t>(header, 1);
    put<uint16_t>(header, 1);
    put<uint32_t>(header, kToneRate);
    put<uint32_t>(header, kToneRate * 2);
    put<uint16_t>(header, 2);
    put<uint16_t>(header, 16);
    header += "data";
    put<uint32_t>(header, dataSize);
    return header;
}

// Returns the exit code, or -1 when the program cannot start, crashes or runs past 30 s; on a
// timeout the QProcess destructor kills it.
int runQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(30'000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace

bool writeToneWav(const QString& path, double frequency, double seconds) {
    const int frames = int(seconds * kToneRate);
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * i / kToneRate;
        // Half of full scale, so the tone reads back with a peak near 0.5.
        put<int16_t>(samples, int16_t(std::lround(16383 * std::sin(phase))));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(pcm16MonoHeader(uint32_t(samples.size())) + samples) > 0;
}

bool playWav(const QString& path) {
    return runQuietly("paplay", {path}) == 0;
}

// Goertzel's algorithm: one pass with two remembered values measures a single frequency without a
// full transform. The scaling by 2 / N makes a steady sine of amplitude 0.5 give about 0.5.
double toneAmplitude(const std::vector<float>& samples, double sampleRate, double frequency) {
    if (samples.empty()) return 0.0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0.0, beforePrevious = 0.0;
    for (float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    // Rounding can push a power near zero slightly below it, which would make the root NaN.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}

double dominantFrequency(const std::vector<float>& samples, double sampleRate, double from,
                         double to, double step) {
    // Starting below zero lets the first candidate win even on silence, which therefore returns
    // `from`; equal amplitudes keep the lower frequency.
    double best = from, bestAmplitude = -1.0;
    for (double frequency = from; frequency <= to; frequency += step) {
        const double amplitude = toneAmplitude(samples, sampleRate, frequency);
        if (amplitude > bestAmplitude) {
            best = frequency;
            bestAmplitude = amplitude;
        }
    }
    return best;
}

PrivatePulseServer::PrivatePulseServer(const QString& sinkArguments) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
    environment.remove("PULSE_SERVER");
    process_.setProcessEnvironment(environment);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Without daemonizing, the server stays the child that kill() ends. -n skips the default
    // script, so only the modules listed here load, and the idle setting keeps it running without
    // clients.
    const QStringList arguments{
        "--daemonize=no",
        "--exit-idle-time=-1",
        "-n",
        "--use-pid-file=no",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + runtimeDir_.path() +
            "/native",
        "--load=module-null-sink sink_name=privatesink " + sinkArguments,
    };
    process_.start("pulseaudio", arguments);
    // A started process may not have opened its socket yet, hence the polling.
    running_ = process_.waitForStarted() && waitUntilAnswering();
}

PrivatePulseServer::~PrivatePulseServer() {
    kill();
}

QString PrivatePulseServer::serverString() const {
    return "unix:" + runtimeDir_.path() + "/native";
}

void PrivatePulseServer::kill() {
    // Lets a test kill the server before the destructor does so again.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
    running_ = false;
}

bool PrivatePulseServer::waitUntilAnswering() {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 10'000 && process_.state() == QProcess::Running) {
        if (runQuietly("pactl", {"-s", serverString(), "info"}) == 0) return true;
        QThread::msleep(50);
    }
    return false;
}

ScopedPulseServer::ScopedPulseServer(const QString& server) {
    // An unset variable stays apart from an empty one, so the destructor knows whether to restore
    // or remove it. Overlapping objects must end in reverse order.
    if (qEnvironmentVariableIsSet("PULSE_SERVER")) previous_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.toLocal8Bit());
}

ScopedPulseServer::~ScopedPulseServer() {
    if (previous_) {
        qputenv("PULSE_SERVER", *previous_);
    } else {
        qunsetenv("PULSE_SERVER");
    }
}

}  // namespace velto::host::test
