#pragma once

#include "ui/widgets/icon_font.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto::home {

class Label;
class StartButton;
class Text;

// What a capture card shows; texts are French/English pairs.
struct CardContent {
    Glyph icon;
    QString titleFr, titleEn;
    QString subtitleFr, subtitleEn;
    QString hotkeyFr, hotkeyEn;
    Glyph buttonIcon;
    QString buttonFr, buttonEn;
    std::function<void()> action;
    std::optional<QColor> buttonColour;  // none: the accent colour
};

// One capture card of the home page: an icon tile, the title over the subtitle, the option
// rows, then, at the bottom whatever the card's height, the start button and its hotkey chip.
// A translucent rounded panel with a soft shadow; it follows the theme and language in place.
class Card : public QWidget {
    Q_OBJECT
public:
    Card(CardContent content, QWidget* parent);

    // An option row under its caption.
    void addOption(Label* caption, QWidget* row);
    StartButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();

    CardContent content_;
    QVBoxLayout* options_;
    StartButton* button_;
    QLabel* hotkey_;
    QImage shadow_;
};

}  // namespace velto::home
