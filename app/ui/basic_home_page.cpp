/*
 * Lays out two centred buttons and passes each click to the capture controller, whose coroutine
 * runs detached from the click handler. The texts come from retranslate(), at construction and on
 * every settings change.
 */
#include "basic_home_page.h"

#include "capture_controller.h"
#include "detached_flow.h"
#include "settings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velto {

BasicHomePage::BasicHomePage(CaptureController& c, QWidget* parent)
    : QWidget(parent), shot_(new QPushButton(this)), video_(new QPushButton(this)) {
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    QPushButton* shot = shot_;
    QPushButton* video = video_;
    shot->setObjectName(QStringLiteral("newScreenshot"));
    video->setObjectName(QStringLiteral("newRecording"));
    // The controller is captured by reference and must outlive the page; the connection itself
    // ends with the page, its context object.
    connect(shot, &QPushButton::clicked, this, [&c] { runDetached(c.newImage(), "screenshot"); });
    connect(video, &QPushButton::clicked, this, [&c] { runDetached(c.newVideo(), "recording"); });
    row->addStretch();
    row->addWidget(shot);
    row->addWidget(video);
    row->addStretch();
    connect(&Settings::instance(), &Settings::changed, this, &BasicHomePage::retranslate);
    // The signal only reports later changes; without this call the buttons would start out blank.
    retranslate();
}

void BasicHomePage::retranslate() {
    shot_->setText(velto::tr("Nouvelle capture", "New screenshot"));
    video_->setText(velto::tr("Nouvel enregistrement", "New recording"));
}

void BasicHomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace velto
