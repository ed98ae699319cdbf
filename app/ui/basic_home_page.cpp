#include "basic_home_page.h"

#include "capture_controller.h"
#include "detached_flow.h"
#include "settings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velto {

BasicHomePage::BasicHomePage(CaptureController& c, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    auto* shot = new QPushButton(velto::tr("Nouvelle capture", "New screenshot"), this);
    auto* video = new QPushButton(velto::tr("Nouvel enregistrement", "New recording"), this);
    shot->setObjectName(QStringLiteral("newScreenshot"));
    video->setObjectName(QStringLiteral("newRecording"));
    connect(shot, &QPushButton::clicked, this, [&c] { runDetached(c.newImage(), "screenshot"); });
    connect(video, &QPushButton::clicked, this, [&c] { runDetached(c.newVideo(), "recording"); });
    row->addStretch();
    row->addWidget(shot);
    row->addWidget(video);
    row->addStretch();
}

void BasicHomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace velto
