#pragma once

#include <QWidget>

class QPushButton;

namespace velto {

class CaptureController;

// A plain home page until the gallery page replaces it: one button per capture kind. It takes
// the keyboard focus whenever it is shown, so that Ctrl+N works without a click, and retranslates
// itself when the settings change.
class BasicHomePage : public QWidget {
    Q_OBJECT
public:
    BasicHomePage(CaptureController& controller, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    QPushButton* shot_;
    QPushButton* video_;
};

}  // namespace velto
