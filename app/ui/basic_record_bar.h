#pragma once

#include <QWidget>

class QLabel;

namespace velto {

class CaptureController;

// A plain record bar until the full one replaces it: the countdown or the recorded time, and a
// stop button. It fills the shrunk window.
class BasicRecordBar : public QWidget {
    Q_OBJECT
public:
    BasicRecordBar(CaptureController& controller, QWidget* parent);

private:
    void refresh();

    CaptureController& c_;
    QLabel* time_;
};

}  // namespace velto
