#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velto::host::test {

// Writes a mono 16-bit 44.1 kHz PCM WAV holding a sine of the given frequency at half scale.
bool writeToneWav(const QString& path, double frequency, double seconds);

// Plays a WAV file on the default sink of the server the environment names; blocks until the
// server has played all of it. False if paplay failed.
bool playWav(const QString& path);

// Amplitude of the frequency's component in the samples (a Goertzel filter), 0.5 for a sine of
// half scale.
double toneAmplitude(const std::vector<float>& samples, double sampleRate, double frequency);

// The frequency between from and to, in steps of step Hz, with the largest amplitude.
double dominantFrequency(const std::vector<float>& samples, double sampleRate, double from,
                         double to, double step);

// A PulseAudio server of the test's own, with one null sink as default; the test may kill it
// without disturbing the server the environment names.
class PrivatePulseServer {
public:
    // sinkArguments are added to module-null-sink (e.g. "format=float32le rate=48000").
    explicit PrivatePulseServer(const QString& sinkArguments);
    ~PrivatePulseServer();

    // True once the server answers.
    bool isRunning() const { return running_; }
    // What PULSE_SERVER must hold to reach it.
    QString serverString() const;
    void kill();

private:
    bool waitUntilAnswering();

    QTemporaryDir runtimeDir_;
    QProcess process_;
    bool running_ = false;
};

// Points PULSE_SERVER somewhere else for the lifetime of the object.
class ScopedPulseServer {
public:
    explicit ScopedPulseServer(const QString& server);
    ~ScopedPulseServer();

private:
    std::optional<QByteArray> previous_;
};

}  // namespace velto::host::test
