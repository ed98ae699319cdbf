/*
 * Shows the recorder's progress as text beside a stop button. The bar keeps no copy of the
 * recorder's state: each changed signal makes refresh() read it anew, and the controller must
 * outlive the bar.
 */
#include "basic_record_bar.h"

#include "capture_controller.h"
#include "detached_flow.h"
#include "duration_text.h"
#include "settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velto {

BasicRecordBar::BasicRecordBar(CaptureController& c, QWidget* parent)
    : QWidget(parent), c_(c), time_(new QLabel(this)), stop_(new QPushButton(this)) {
    setObjectName(QStringLiteral("recordBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    QPushButton* stop = stop_;
    stop->setObjectName(QStringLiteral("stopRecording"));
    connect(stop, &QPushButton::clicked, this,
            [&c] { runDetached(c.stopVideo(), "stopping the recording"); });
    // The stretch gives the label all the spare width, which keeps the stop button at the right
    // end.
    row->addWidget(time_, 1);
    row->addWidget(stop);
    connect(&c.recorder(), &Recorder::changed, this, &BasicRecordBar::refresh);
    connect(&Settings::instance(), &Settings::changed, this, &BasicRecordBar::retranslate);
    retranslate();
    refresh();
}

void BasicRecordBar::retranslate() {
    stop_->setText(velto::tr("Arrêter", "Stop"));
}

void BasicRecordBar::refresh() {
    const Recorder& r = c_.recorder();
    // Only the countdown shows a bare number, such as "3"; every other state shows the elapsed
    // time.
    if (r.state() == RecState::countdown) {
        time_->setText(QString::number(r.count()));
        return;
    }
    time_->setText(fmtDuration(std::chrono::duration_cast<std::chrono::milliseconds>(r.elapsed())));
}

}  // namespace velto
