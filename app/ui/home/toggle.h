#pragma once

#include "ui/widgets/icon_font.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace velto::home {

// One chip of the home page's options: an icon and a text in a rounded box. Selected, it has a
// soft accent fill and an accent outline; otherwise a line outline and muted text, with the
// tile colour under the pointer. Changes fade over 140 ms. The text is a French/English pair
// that follows the language; colours follow the theme. Sizes are logical pixels.
class Toggle : public QAbstractButton {
    Q_OBJECT
public:
    Toggle(Glyph icon, QString fr, QString en, QWidget* parent);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    bool hovered() const { return hover_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animateTo();
    QFont textFont(bool selected) const;

    Glyph icon_;
    QString fr_, en_;
    bool selected_ = false;
    bool hover_ = false;
    // 0 = plain, 1 = selected; hover is a second channel of the same fade.
    double selectedness_ = 0, hoverness_ = 0;
    QVariantAnimation fade_;
};

}  // namespace velto::home
