#pragma once

#include "diagnostic_text.h"

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QStringDecoder>

#include <chrono>
#include <optional>

namespace velto {

// The encoder of one segment: started with its argument list, watched on its standard error until
// it reports its first frame or exits, and ended with its interactive quit command.
class EncoderProcess : public QObject {
    Q_OBJECT
public:
    EncoderProcess();
    ~EncoderProcess() override;

    // False when the program could not be started at all.
    QCoro::Task<bool> start(QString program, QStringList args);
    // Whether the encoder reported a frame within `limit`; decided once, by whichever comes
    // first: the frame, the encoder's exit, or the limit, after which the stalled encoder is
    // killed (and stalled() tells so).
    QCoro::Task<bool> firstFrame(std::chrono::milliseconds limit);
    // Sends "q" and waits for the exit at most `timeout`; kills the encoder after that.
    QCoro::Task<> quit(std::chrono::milliseconds timeout);

    const DiagnosticText& diagnostics() const { return diagnostics_; }
    bool hasExited() const { return exited_; }
    bool stalled() const { return stalled_; }
    qint64 processId() const { return process_.processId(); }

signals:
    void decided();
    void exited();

private:
    void readError();
    void onFinished();
    void decide(bool started);
    QCoro::Task<> waitForExit(std::chrono::milliseconds timeout);

    QProcess process_;
    QStringDecoder utf8_{QStringDecoder::Utf8};
    DiagnosticText diagnostics_;
    QString recent_;  // the tail of the output, so a report split across chunks is still seen
    std::optional<bool> decision_;
    bool exited_ = false;
    bool stalled_ = false;
};

}  // namespace velto
