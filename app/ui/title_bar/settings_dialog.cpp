/*
 * Builds the settings controls once, then fills in their texts, states and colours from Settings.
 * The controls write to Settings when the user acts, and its changed signal leads back to
 * followSettings, which refreshes the existing widgets. The constructor runs that same method
 * last, so the first display and later updates share one path.
 */
#include "settings_dialog.h"

#include "accent_swatches.h"
#include "settings/settings.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "toggle_switch.h"

namespace velto {

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent),
      french_(new QPushButton(QStringLiteral("Français"), this)),
      english_(new QPushButton(QStringLiteral("English"), this)),
      autoCopy_(new ToggleSwitch(this)),
      autoSave_(new ToggleSwitch(this)),
      hint_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("settingsDialog"));
    setModal(true);
    setFixedWidth(fixedWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);

    column->addWidget(addHeading("Langue", "Language"));
    auto* languages = new QHBoxLayout;
    languages->setSpacing(0);
    for (QPushButton* b : {french_, english_}) {
        b->setCheckable(true);
        // Exclusivity works among buttons with the same parent, here the dialog, so one language
        // stays checked and a click on the checked one cannot clear it.
        b->setAutoExclusive(true);
        b->setCursor(Qt::PointingHandCursor);
        languages->addWidget(b, 1);
    }
    french_->setObjectName(QStringLiteral("french"));
    english_->setObjectName(QStringLiteral("english"));
    // Uses clicked, which setChecked does not emit, so followSettings can move the selection
    // without writing the language back.
    connect(french_, &QPushButton::clicked, this,
            [] { Settings::instance().update({.lang = "fr"}); });
    connect(english_, &QPushButton::clicked, this,
            [] { Settings::instance().update({.lang = "en"}); });
    column->addLayout(languages);

    column->addSpacing(8);
    column->addWidget(addHeading("Couleur du logiciel", "App color"));
    column->addWidget(new AccentSwatches(AccentSwatches::Look::plain, 8, this), 0, Qt::AlignLeft);

    column->addSpacing(8);
    column->addWidget(addHeading("Après une capture", "After a capture"));
    autoCopy_->setObjectName(QStringLiteral("autoCopy"));
    autoSave_->setObjectName(QStringLiteral("autoSave"));
    // Unlike clicked, toggled also fires when code changes the state. followSettings therefore has
    // to block the signals of both switches while it sets them.
    connect(autoCopy_, &ToggleSwitch::toggled, this,
            [](bool on) { Settings::instance().update({.autoCopy = on}); });
    connect(autoSave_, &ToggleSwitch::toggled, this,
            [](bool on) { Settings::instance().update({.autoSave = on}); });
    column->addWidget(autoCopy_);
    column->addWidget(autoSave_);

    column->addSpacing(8);
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok_);
    column->addSpacing(8);
    column->addLayout(buttons);

    connect(&Settings::instance(), &Settings::changed, this, &SettingsDialog::followSettings);
    // Headings, switches and hint have no text until this call, which needs every widget and
    // heading to exist already.
    followSettings();
}

QAbstractButton* SettingsDialog::frenchButton() const {
    return french_;
}

QAbstractButton* SettingsDialog::englishButton() const {
    return english_;
}

// Returns an empty label and records it with both texts for followSettings to fill in. Only the
// pointers are stored, so fr and en must outlive the dialog, as string literals do.
QLabel* SettingsDialog::addHeading(const char* fr, const char* en) {
    auto* label = new QLabel(this);
    headings_.append({label, {fr, en}});
    return label;
}

void SettingsDialog::followSettings() {
    const Settings& s = Settings::instance();
    setWindowTitle(velto::tr("Réglages", "Settings"));
    const QString accent = Accent::accent().name();
    for (const auto& [label, text] : headings_) {
        label->setText(velto::tr(text.first, text.second));
        label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(accent));
    }
    const bool fr = isFr();
    // The order works in both directions. From French to English, unchecking the checked French
    // button is refused by the exclusive group, then checking English clears it. From English to
    // French, the first call already clears English.
    french_->setChecked(fr);
    english_->setChecked(!fr);
    const QString segment = QStringLiteral(
        "QPushButton { padding: 6px; border: 1px solid %1; background: transparent; }"
        "QPushButton:checked { background: %2; color: white; border-color: %2; }");
    // HexArgb keeps the alpha channel, which the plain name() used for the accent drops.
    const QString line = Accent::line().name(QColor::HexArgb);
    // Only the outer corners are rounded, so the two buttons, laid out without spacing, read as
    // one segmented control.
    french_->setStyleSheet(segment.arg(line, accent) +
                           QStringLiteral("QPushButton { border-top-left-radius: 8px;"
                                          " border-bottom-left-radius: 8px; }"));
    english_->setStyleSheet(segment.arg(line, accent) +
                            QStringLiteral("QPushButton { border-top-right-radius: 8px;"
                                           " border-bottom-right-radius: 8px; }"));

    // Without the blockers, setChecked would emit toggled and write to Settings in the middle of
    // this refresh. They last until the method returns, and the switches still repaint because
    // updates are not signals.
    const QSignalBlocker copyQuiet(autoCopy_), saveQuiet(autoSave_);
    autoCopy_->setText(velto::tr("Copier dans le presse-papiers", "Copy to the clipboard"));
    autoCopy_->setChecked(s.autoCopy());
    autoSave_->setText(
        velto::tr("Enregistrer dans Images/Captures VELTO", "Save to Pictures/Captures VELTO"));
    autoSave_->setChecked(s.autoSave());
    hint_->setText(velto::tr(
        "Raccourcis : Ctrl+Maj+A ou Impr. écran pour une image, Ctrl+Maj+E pour une vidéo",
        "Shortcuts: Ctrl+Shift+A or Print Screen for a picture, Ctrl+Shift+E for a video"));
    hint_->setStyleSheet(QStringLiteral("color: %1;").arg(Accent::muted().name(QColor::HexArgb)));
}

}  // namespace velto
