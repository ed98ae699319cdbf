/*
 * Lays out the title bar and keeps it in step with Settings. The chips either update Settings
 * directly, open the accent menu or emit a request signal for the owner to handle. Changes come
 * back through Settings::changed to followSettings, which relabels and recolours the existing
 * widgets. Flags and glyphs are painter functions handed to the chips, and the bar paints its own
 * gradient behind them all.
 */
#include "title_bar.h"

#include "accent_menu.h"
#include "flag_painter.h"
#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/icon_font.h"
#include "window_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace velto {
namespace {

const QColor amber = QColor::fromRgba(0xFFFFD54F);
constexpr int iconPx = 18;

// The drag area: the title centred on one line, cut with an ellipsis when too long.
class DragArea : public QWidget {
public:
    explicit DragArea(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dragArea"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The title is painted rather than held in a label, so its length does not affect the
        // layout: the area can shrink to 40 pixels however long the text is.
        setMinimumWidth(40);
    }
    void setText(const QString& text) {
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(255, 255, 255, 225));
        // The inset box serves for both drawing and eliding, so they agree on the room available:
        // a width of 200 leaves 184 for the text.
        const QRect box = rect().adjusted(8, 0, -8, 0);
        p.drawText(box, Qt::AlignCenter,
                   fontMetrics().elidedText(text_, Qt::ElideRight, box.width()));
    }

private:
    QString text_;
};

// The rounded box behind the quick-settings chips.
class ChipGroup : public QWidget {
public:
    explicit ChipGroup(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 46));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// A flag drawn 22 × 15 with slightly rounded corners, faded when its language is not in use.
Chip::ContentPainter flagContent(void (*paintFlag)(QPainter&, const QRectF&), const char* lang) {
    // The language is read at each paint, not when the painter is made, so a repaint is enough to
    // update the fading. The lambda keeps the lang pointer, which must stay valid as long as the
    // chip uses it.
    return [paintFlag, lang](QPainter& p, const QRectF& box) {
        // Centres the flag: in a 34 × 28 chip the centre is (17, 14), which puts the flag's top
        // left corner at (6, 6.5).
        const QRectF flag(box.center().x() - 11, box.center().y() - 7.5, 22, 15);
        // Opacity and clip must not leak into whatever the chip's painter draws afterwards.
        p.save();
        if (Settings::instance().lang() != QLatin1String(lang)) p.setOpacity(0.55);
        QPainterPath corners;
        corners.addRoundedRect(flag, 2.5, 2.5);
        p.setClipPath(corners);
        paintFlag(p, flag);
        p.restore();
    };
}

Chip::ContentPainter glyphContent(Glyph glyph, QColor color = Qt::white) {
    // Glyph and colour are fixed when the painter is made, so changing either takes a new
    // setContent call, as followSettings does for the theme chip.
    return [glyph, color](QPainter& p, const QRectF& box) {
        paintGlyph(p, glyph, box, color, iconPx);
    };
}

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 18);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,70);"));
    return line;
}

}  // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), dragArea_(new DragArea(this)) {
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    // No right margin, so the caption buttons reach the edge of the bar.
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(8);

    auto* logo = new QLabel(this);
    logo->setPixmap(QIcon(QStringLiteral(":/assets/logo.png")).pixmap(22, 22));
    row->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("VELTO CAPTURE"), this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    name->setFont(bold);
    name->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(name);
    // The only item with a stretch factor, so it takes the width the others leave free.
    row->addWidget(dragArea_, 1);
    row->addWidget(buildChips());

    home_ = addChip(this, "home", "Accueil", "Home");
    home_->setContent(glyphContent(Glyph::home));
    // Hidden until setHomeAvailable(true); the layout reserves no space for a hidden chip.
    home_->hide();
    connect(home_, &Chip::clicked, this, &TitleBar::homeRequested);
    row->addWidget(home_);

    new_ = new QPushButton(this);
    new_->setObjectName(QStringLiteral("new"));
    new_->setFocusPolicy(Qt::NoFocus);
    new_->setCursor(Qt::PointingHandCursor);
    new_->setIcon(glyphIcon(Glyph::add, Qt::white, iconPx));
    connect(new_, &QPushButton::clicked, this, &TitleBar::newRequested);
    row->addWidget(new_);

    windowButtons_ = new WindowButtons(this);
    row->addSpacing(4);
    row->addWidget(windowButtons_);

    connect(&Settings::instance(), &Settings::changed, this, &TitleBar::followSettings);
    // Must come after all the chips and the New button exist, since it uses them without null
    // checks. It also gives the theme chip its first content.
    followSettings();
}

// The chip starts without a content painter and shows no picture until the caller sets one. The
// name becomes the object name, while fr and en give the tooltip and accessible name.
Chip* TitleBar::addChip(QWidget* group, const char* name, const char* fr, const char* en) {
    auto* chip = new Chip({}, group);
    chip->setObjectName(QString::fromLatin1(name));
    chip->setLabel(fr, en);
    return chip;
}

QWidget* TitleBar::buildChips() {
    auto* group = new ChipGroup(this);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    // Each language is named in itself whichever language is in use, hence the same text twice.
    fr_ = addChip(group, "fr", "Français", "Français");
    fr_->setContent(flagContent(paintFrFlag, "fr"));
    en_ = addChip(group, "en", "English", "English");
    en_->setContent(flagContent(paintUkFlag, "en"));
    accent_ = addChip(group, "accent", "Couleur du logiciel", "App color");
    accent_->setContent(glyphContent(Glyph::palette));
    theme_ = addChip(group, "theme", "Mode sombre", "Dark mode");
    settings_ = addChip(group, "settings", "Réglages", "Settings");
    settings_->setContent(glyphContent(Glyph::settings));
    // The list order is the order on screen. The casts give the elements one common type, which
    // the braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(fr_), static_cast<QWidget*>(en_), separator(group),
                       static_cast<QWidget*>(accent_), static_cast<QWidget*>(theme_),
                       static_cast<QWidget*>(settings_)})
        row->addWidget(w);

    connect(fr_, &Chip::clicked, this, [] { Settings::instance().update({.lang = "fr"}); });
    connect(en_, &Chip::clicked, this, [] { Settings::instance().update({.lang = "en"}); });
    accentMenu_ = new AccentMenu(accent_);
    connect(accent_, &Chip::clicked, accentMenu_, &AccentMenu::toggle);
    // The current value is read at the click, so each click flips whatever is set then, even if it
    // was changed elsewhere.
    connect(theme_, &Chip::clicked, this,
            [] { Settings::instance().update({.dark = !Settings::instance().dark()}); });
    connect(settings_, &Chip::clicked, this, &TitleBar::settingsRequested);
    return group;
}

QString TitleBar::title() const {
    // The header knows the drag area only as a QWidget because its class is local to this source.
    // The cast holds as long as the constructor creates a DragArea there.
    return static_cast<const DragArea*>(dragArea_)->text();
}

void TitleBar::setTitle(const QString& title) {
    static_cast<DragArea*>(dragArea_)->setText(title);
}

void TitleBar::setHomeAvailable(bool available) {
    home_->setVisible(available);
}

// Texts, selections and colours, redone in place after every settings change.
void TitleBar::followSettings() {
    const bool fr = isFr();
    // A change of language changes the selection of both chips, and setSelected then repaints
    // them, which also refreshes the fading of the flags.
    fr_->setSelected(fr);
    en_->setSelected(!fr);
    // The chip shows what a click will do, not the present state: in dark mode it offers light
    // mode.
    if (Settings::instance().dark()) {
        theme_->setLabel("Mode clair", "Light mode");
        theme_->setContent(glyphContent(Glyph::lightMode, amber));
    } else {
        theme_->setLabel("Mode sombre", "Dark mode");
        theme_->setContent(glyphContent(Glyph::darkMode));
    }
    // The theme chip is left out because setLabel above has already retranslated it.
    for (Chip* chip : {fr_, en_, accent_, settings_, home_}) chip->retranslate();
    new_->setText(velto::tr("Nouveau", "New"));
    new_->setToolTip(velto::tr("Nouvelle capture (Ctrl+N)", "New capture (Ctrl+N)"));
    const QColor fill = Accent::accent();
    new_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600;"
                       " border: 1px solid rgba(255,255,255,110); border-radius: 8px;"
                       " padding: 4px 12px 4px 8px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }")
            .arg(fill.name(), lerp(fill, Qt::white, 0.12).name(),
                 lerp(fill, Qt::black, 0.12).name()));
    // The gradient is read from the accent in paintEvent, so the bar itself needs a repaint too.
    update();
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto stops = Accent::titleGradient();
    QLinearGradient fill(0, 0, width(), 0);
    // Spreads the three stops over 0, 0.5 and 1. The division must be floating point: i / 2 would
    // give 0, 0 and 1.
    for (int i = 0; i < 3; ++i) fill.setColorAt(i / 2.0, stops[i]);
    p.fillRect(rect(), fill);
}

}  // namespace velto
