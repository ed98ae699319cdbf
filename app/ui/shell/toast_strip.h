#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QWidget;

namespace velto {

// Shows one floating toast at a time at the bottom centre of its host widget. A new toast
// replaces the current one at once; toasts are never queued. A toast with a path offers to show
// the file in its folder and stays until that is used, it is dismissed or replaced; one without
// goes away by itself after it has been on screen for a while.
//
// Toasts belong to some pages only: while they are not allowed (over the selection overlay or the
// record bar) the current toast is kept out of sight, and it comes back, with the whole of its
// time, once they are allowed again; one published meanwhile waits for that moment the same way.
class ToastStrip : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 460;  // logical pixels

    explicit ToastStrip(QWidget& host);

    void show(const QString& message, const std::optional<QString>& path);
    void setAllowed(bool allowed);
    // The current toast, if any, whether on screen or waiting to be allowed.
    QWidget* current() const { return toast_; }
    // How long a toast without a path stays on screen; a long text stays longer in proportion,
    // so that it can be read to its end (beyond 60 characters).
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void place();

    QWidget& host_;
    QPointer<QWidget> toast_;
    bool expires_ = false;
    bool allowed_ = true;
    std::chrono::milliseconds timeout_{4000};
    QTimer expiry_;
};

}  // namespace velto
