/*
 * Builds the title row and turns its clicks into signals, leaving the shell to decide what Home
 * and New do; only the close button acts by itself. shellTitle() works out the title from the
 * controller's stage and document, and setTitle() displays whatever text it is given.
 */
#include "basic_title_bar.h"

#include "capture_controller.h"
#include "settings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velto {

QString shellTitle(const CaptureController& c) {
    // The stage is tested first, so a document still held outside the editor gives no title.
    if (c.stage() != Stage::editor) return {};
    const auto& doc = c.doc();
    if (!doc || !doc->file) return QStringLiteral("Capture");
    return QFileInfo(*doc->file).fileName();
}

BasicTitleBar::BasicTitleBar(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      home_(new QPushButton(this)),
      new_(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    title_->setObjectName(QStringLiteral("title"));
    title_->setTextFormat(Qt::PlainText);  // a file name is never markup
    row->addWidget(title_, 1);
    home_->setObjectName(QStringLiteral("home"));
    // Without a focus policy, a click leaves the keyboard focus where it was.
    home_->setFocusPolicy(Qt::NoFocus);
    home_->hide();
    connect(home_, &QPushButton::clicked, this, &BasicTitleBar::homeRequested);
    row->addWidget(home_);
    new_->setObjectName(QStringLiteral("new"));
    new_->setFocusPolicy(Qt::NoFocus);
    connect(new_, &QPushButton::clicked, this, &BasicTitleBar::newRequested);
    row->addWidget(new_);
    // The window has no native frame: this is the way to close it until the full title bar.
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFocusPolicy(Qt::NoFocus);
    // window() is looked up at the click, and close() goes through the window's closeEvent, which
    // can refuse.
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    row->addWidget(close);
    connect(&Settings::instance(), &Settings::changed, this, &BasicTitleBar::retranslate);
    retranslate();
}

void BasicTitleBar::setTitle(const QString& title) {
    title_->setText(title);
}

void BasicTitleBar::setHomeAvailable(bool available) {
    // The layout gives a hidden button no room, so the title widens into its place.
    home_->setVisible(available);
}

void BasicTitleBar::retranslate() {
    home_->setText(velto::tr("Accueil", "Home"));
    new_->setText(velto::tr("Nouveau", "New"));
}

}  // namespace velto
