#pragma once

#include <QString>
#include <QWidget>

namespace velto {

class CaptureController;

// The root view: applies the theme built from the settings whenever its colours change, with a
// short cross-fade from the old look to the new one when dark mode is switched, around the shell.
class CaptureApp : public QWidget {
    Q_OBJECT
public:
    explicit CaptureApp(CaptureController& controller, QWidget* parent = nullptr);

private:
    void onSettings();
    void applyTheme();
    void crossFadeFrom(const QPixmap& before);

    bool dark_ = false;
    QString accent_;
};

}  // namespace velto
