#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace velto {

// Shows one floating toast at a time at the bottom centre of its host widget. A new toast
// replaces the shown one at once; toasts are never queued. A toast with a path offers to show
// the file in its folder and stays until that is used, it is dismissed or replaced; one without
// goes away by itself.
class ToastStrip : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 460;  // logical pixels

    explicit ToastStrip(QWidget& host);

    void show(const QString& message, const std::optional<QString>& path);
    // The toast shown now, if any.
    QWidget* current() const { return toast_; }
    // How long a toast without a path stays.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget& host_;
    QPointer<QWidget> toast_;
    std::chrono::milliseconds timeout_{4000};
};

}  // namespace velto
