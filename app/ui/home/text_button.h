#pragma once

#include "ui/widgets/icon_font.h"

#include <QAbstractButton>

namespace velto::home {

// A flat button of an icon and a French/English text in the accent colour, with the tile
// colour under the pointer.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(Glyph icon, QString fr, QString en, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph icon_;
    QString fr_, en_;
};

}  // namespace velto::home
