#pragma once

#include <QLabel>

namespace velto::home {

// A label of the home page: a French/English pair at a size (logical pixels), a weight and a
// theme colour, kept up to date in place when the language or the theme changes. Plain text.
class Text : public QLabel {
    Q_OBJECT
public:
    using Colour = QColor (*)();

    Text(QString fr, QString en, double size, QFont::Weight weight, Colour colour, QWidget* parent);

    void setPair(QString fr, QString en);

protected:
    // What the pair shows in the current language.
    virtual QString shown(const QString& text) const { return text; }
    // Applies the text, font and colour; subclasses call it once constructed.
    void restyle();

private:
    QString fr_, en_;
    double size_;
    QFont::Weight weight_;
    Colour colour_;
};

// The caption above an option row: small bold faint capitals, spaced out.
class Label : public Text {
    Q_OBJECT
public:
    Label(QString fr, QString en, QWidget* parent);

protected:
    QString shown(const QString& text) const override;
};

}  // namespace velto::home
