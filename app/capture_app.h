#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace velto {

// The root view: applies the theme built from the settings and rebuilds its page whenever the
// settings change, with a short cross-fade from the old look to the new one.
class CaptureApp : public QWidget {
    Q_OBJECT
public:
    explicit CaptureApp(QWidget* parent = nullptr);

private:
    void rebuild();
    void crossFadeFrom(const QPixmap& before);
    QWidget* buildPage();

    QPointer<QWidget> page_;
};

}  // namespace velto
