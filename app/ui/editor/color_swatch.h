#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace velto::editor {

// A palette colour as a 24-unit disc. The current colour is ringed in the theme's primary colour,
// 3 units wide; the others by a thin faint ring. The ring eases between the two in 120 ms.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(QRgb color, QWidget* parent);

    QRgb color() const { return color_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

    QSize sizeHint() const override { return {32, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb color_;
    bool current_ = false;
    QVariantAnimation ring_;  // 0: plain ring, 1: current ring
};

}  // namespace velto::editor
