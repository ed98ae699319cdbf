#pragma once

#include "method_channel.h"

#include <QCoroTask>

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velto::test {

// A host on the native channel for the controller: records every call, answers each method with
// its scripted reply (success with null when none is scripted), and presses hotkeys.
class ControllerHost : public QObject {
    Q_OBJECT
public:
    ControllerHost();
    ~ControllerHost() override;

    std::map<QString, channel::Reply> replies;
    void answer(const QString& method, const channel::Value& value);
    void fail(const QString& method);
    std::vector<channel::MethodCall> calls;
    // The methods called, in order; "frame" with show false reads "frame-off".
    QStringList methods() const;
    int count(const QString& method) const { return int(methods().count(method)); }
    const channel::MethodCall& last(const QString& method) const;
    // Calls of these methods are answered only by release(method), with the reply scripted then.
    QStringList held;
    void release(const QString& method);

    // The app's end of the channel, attached to Native.
    channel::MethodChannel& appChannel() { return app_; }
    // Sends a hotkey press the way the host does, without waiting for an answer.
    void press(int id);
    // Sends what a start of the program asked for, as the host does.
    void launch(const channel::Value& request);
    // Tells that the system ended the screen's cast by itself, as the host does.
    void castEnded();
    // Tells that the hotkeys work only while the program's window has the focus.
    void hotkeysFocusOnly();

signals:
    void called(const QString& method);

private:
    std::pair<std::unique_ptr<channel::Messenger>, std::unique_ptr<channel::Messenger>> pair_;
    channel::MethodChannel app_;
    channel::MethodChannel host_;
    std::vector<std::pair<QString, channel::MethodChannel::Respond>> waiting_;
};

// The controller's waits, recorded instead of waited for: each ends at once, or, while held,
// when released.
class SleepLog : public QObject {
    Q_OBJECT
public:
    std::vector<std::chrono::milliseconds> requested;
    bool held = false;
    void release() { emit released(); }
    // For ControllerOptions::sleep.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleeper();

signals:
    void released();
};

// A "capture" reply: a w × h BGRA picture whose bytes all differ from their neighbours, at
// (x, y) on the desktop.
channel::Map shotReply(int x, int y, int w, int h, double scale = 1.0);
channel::Map monitorReply(int x, int y, int w, int h, double scale = 1.0);

}  // namespace velto::test
