#pragma once

#include "ui/widgets/icon_font.h"

#include <QAbstractButton>

#include <optional>

namespace velto::home {

// A card's start button: 48 logical pixels high, filling its width, white icon and text on the
// given colour, or on the accent colour (followed as it changes) when none is given.
class StartButton : public QAbstractButton {
    Q_OBJECT
public:
    StartButton(Glyph icon, QString fr, QString en, std::optional<QColor> colour, QWidget* parent);

    // The colour painted now.
    QColor fill() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph icon_;
    QString fr_, en_;
    std::optional<QColor> colour_;
};

}  // namespace velto::home
