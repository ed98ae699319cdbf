#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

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
    void retranslate();

    CaptureController& c_;
    QLabel* time_;
    QPushButton* stop_;
};

}  // namespace velto
