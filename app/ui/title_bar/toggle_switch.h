#pragma once

#include <QAbstractButton>

namespace velto {

// An on/off switch with its label at the right: a rounded track in the accent colour when on,
// a white knob at the side of its state. Checkable; sizes are logical pixels.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace velto
