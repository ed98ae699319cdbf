/*
 * Keeps a label's text, font and colour current by rerunning restyle() on each settings change,
 * with shown() as the hook where a subclass alters the text.
 */
#include "text.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

namespace velto::home {

Text::Text(QString fr, QString en, double size, QFont::Weight weight, Colour colour,
           QWidget* parent)
    : QLabel(parent),
      fr_(std::move(fr)),
      en_(std::move(en)),
      size_(size),
      weight_(weight),
      colour_(colour) {
    setTextFormat(Qt::PlainText);
    connect(&Settings::instance(), &Settings::changed, this, &Text::restyle);
    // During this constructor the call reaches Text::shown(), even for a subclass.
    restyle();
}

void Text::setPair(QString fr, QString en) {
    fr_ = std::move(fr);
    en_ = std::move(en);
    restyle();
}

void Text::restyle() {
    QFont font = overlay::unitFont(*this, size_, weight_);
    // Label's size of 11 is spaced out; 11.5 would not be.
    if (size_ <= 11) font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour_());
    setPalette(pal);
    setText(shown(velto::tr(fr_, en_)));
}

Label::Label(QString fr, QString en, QWidget* parent)
    : Text(std::move(fr), std::move(en), 11, QFont::Bold, Accent::faint, parent) {
    // Runs again now that the object is a Label, so that its own shown() applies the capitals.
    restyle();
}

QString Label::shown(const QString& text) const {
    return text.toUpper();
}

}  // namespace velto::home
