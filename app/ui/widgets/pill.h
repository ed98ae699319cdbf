#pragma once

#include "overlay_style.h"

#include <QImage>
#include <QMargins>
#include <QWidget>

class QHBoxLayout;

namespace velto::overlay {

class PillButton;

// A floating bar of the selection overlay: a row of PillButtons on a dark rounded body with a
// soft shadow below. The widget reaches beyond the body by shadowMargins so that the shadow can
// be drawn; presses anywhere on it but on its buttons go on to the overlay beneath. Positions
// are view units in the parent.
class Pill : public QWidget {
    Q_OBJECT
public:
    static const QMargins shadowMargins;

    explicit Pill(QWidget* parent);

    PillButton* addButton(Icon icon, const QString& label);
    // A thin vertical line between groups of buttons.
    void addDivider();

    // The body, without the shadow, in the parent's coordinates.
    QRect body() const { return geometry() - shadowMargins; }
    // Moves the pill so that its body's top-left corner lies at pos.
    void moveBodyTo(QPointF pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* row_;
    QImage shadow_;
};

}  // namespace velto::overlay
