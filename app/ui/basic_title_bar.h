#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velto {

class CaptureController;

// A plain title row until the full title bar replaces it: the title the shell gives, a Home
// button when the shell offers one, the New button and a button closing the window. Built once
// for the window; it retranslates itself when the settings change.
class BasicTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit BasicTitleBar(QWidget* parent);

    void setTitle(const QString& title);
    void setHomeAvailable(bool available);

signals:
    void newRequested();
    void settingsRequested();
    void homeRequested();

private:
    void retranslate();

    QLabel* title_;
    QPushButton* home_;
    QPushButton* new_;
};

// "Capture" for a document without a file, its file name otherwise; empty outside the editor.
QString shellTitle(const CaptureController& controller);

}  // namespace velto
