#pragma once

#include <QWidget>

namespace velto {

class CaptureController;

// The root view: applies the theme built from the settings whenever they change, with a short
// cross-fade from the old look to the new one, around the shell (which rebuilds its own page).
class CaptureApp : public QWidget {
    Q_OBJECT
public:
    explicit CaptureApp(CaptureController& controller, QWidget* parent = nullptr);

private:
    void applyTheme();
    void crossFadeFrom(const QPixmap& before);
};

}  // namespace velto
