#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace velto::recbar {

// The recording light: a small red disc that pulses between 0.35 and 1.0 opacity, 900 ms each
// way, while recording, and stands dim at 0.45 while paused.
class Dot : public QWidget {
    Q_OBJECT
public:
    explicit Dot(QWidget* parent);

    void setPaused(bool paused);
    bool paused() const { return paused_; }
    double opacity() const { return opacity_; }

    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation pulse_;
    bool paused_ = false;
    double opacity_ = 1.0;
};

}  // namespace velto::recbar
