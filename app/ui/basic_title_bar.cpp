#include "basic_title_bar.h"

#include "capture_controller.h"
#include "detached_flow.h"
#include "settings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velto {

QString shellTitle(const CaptureController& c) {
    if (c.stage() != Stage::editor) return {};
    const auto& doc = c.doc();
    if (!doc || !doc->file) return QStringLiteral("Capture");
    return QFileInfo(*doc->file).fileName();
}

BasicTitleBar::BasicTitleBar(CaptureController& c, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto* title = new QLabel(shellTitle(c), this);
    title->setObjectName(QStringLiteral("title"));
    row->addWidget(title, 1);
    if (c.stage() == Stage::editor) {
        auto* home = new QPushButton(velto::tr("Accueil", "Home"), this);
        home->setObjectName(QStringLiteral("home"));
        connect(home, &QPushButton::clicked, this, [&c] { c.goHome(); });
        row->addWidget(home);
    }
    auto* fresh = new QPushButton(velto::tr("Nouveau", "New"), this);
    fresh->setObjectName(QStringLiteral("new"));
    fresh->setFocusPolicy(Qt::NoFocus);
    connect(fresh, &QPushButton::clicked, this, [&c] { runDetached(c.newImage(), "screenshot"); });
    row->addWidget(fresh);
    // The window has no native frame: this is the way to close it until the full title bar.
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    row->addWidget(close);
}

}  // namespace velto
