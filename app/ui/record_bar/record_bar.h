#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;

namespace velto {

class CaptureController;

namespace recbar {
class BarButton;
class Dot;
class EvenDigitsLabel;
}  // namespace recbar

// The content of the shrunk window while a video is recorded: the countdown with Cancel, then
// the recording light, the elapsed time, pause/resume and stop, then a spinner while the video
// is finished. It follows the recorder's notifications in place, and dragging it anywhere but
// on a button moves the window.
class RecordBar : public QWidget {
    Q_OBJECT
public:
    RecordBar(CaptureController& controller, QWidget* parent);

    // The row on show: "countdown", "recording" or "finishing".
    QString row() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* buildCountdown();
    QWidget* buildRecording();
    QWidget* buildFinishing();
    void refresh();
    void retranslate();

    CaptureController& c_;
    QStackedLayout* rows_;
    QWidget* countdownRow_;
    QWidget* recordingRow_;
    QWidget* finishingRow_;
    QLabel* count_ = nullptr;
    QLabel* countdownText_ = nullptr;
    recbar::BarButton* cancel_ = nullptr;
    recbar::Dot* dot_ = nullptr;
    QLabel* state_ = nullptr;
    recbar::EvenDigitsLabel* time_ = nullptr;
    recbar::BarButton* pause_ = nullptr;
    recbar::BarButton* stop_ = nullptr;
    QLabel* finishingText_ = nullptr;
    // Where a drag the window manager could not take over grabbed the window (global pixels).
    std::optional<QPoint> dragOffset_;
};

}  // namespace velto
