#pragma once

#include "overlay_style.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace velto::overlay {

// A rounded button of a Pill: a white icon and an optional label. Its background tells its
// state (primary, selected, hovered) and fades between states. It never takes the keyboard
// focus, so that the overlay keeps Enter and Escape. Sizes are view units.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 32;

    // An empty label draws the icon alone.
    PillButton(Icon icon, const QString& label, QWidget* parent);

    // Shows the accent behind the button (the current choice of a group).
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The accent, lightened, behind the button: the main action of its bar.
    void setPrimary(bool primary);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor target() const;
    void fadeToTarget();

    Icon icon_;
    bool selected_ = false;
    bool primary_ = false;
    bool hovered_ = false;
    QColor background_;
    QVariantAnimation fade_;
};

}  // namespace velto::overlay
