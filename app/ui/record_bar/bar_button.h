#pragma once

#include "ui/widgets/icon_font.h"

#include <QAbstractButton>

namespace velto::recbar {

// A small rounded square of the record bar with a white icon: red when it ends something
// (danger), otherwise a faint white. Its label is its tooltip. It never takes the keyboard
// focus. Sizes are logical pixels.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 34;

    BarButton(Glyph icon, bool danger, QWidget* parent);

    void setIcon(Glyph icon);
    Glyph icon() const { return icon_; }
    // The tooltip, also read by accessibility tools.
    void setLabel(const QString& label);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Glyph icon_;
    bool danger_;
    bool hovered_ = false;
};

}  // namespace velto::recbar
