/*
 * Shows one of three stacked rows according to the recorder's state. The rows are built once and
 * live as long as the bar: the recorder's changed signal runs refresh, which fills in the values
 * and picks the row, while a settings change only renews the texts and repaints. The buttons start
 * flows on the controller or the recorder and leave the row alone; the bar changes when the
 * recorder next notifies. The red frame is painted by the bar itself, around the rows.
 */
#include "record_bar.h"

#include "bar_button.h"
#include "dot.h"
#include "even_digits_label.h"
#include "flows/capture_controller.h"
#include "flows/detached_flow.h"
#include "services/duration_text.h"
#include "settings/settings.h"
#include "spinner.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QWindow>

namespace velto {
namespace {

const QColor red = QColor::fromRgba(0xFFE53935);
constexpr int border = 2;  // logical pixels

// The colour goes into a copy of the label's own palette, so its other roles stay as they were.
// The font is derived from the parent, which must therefore exist first.
QLabel* label(QWidget* parent, double size, QFont::Weight weight, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setFont(overlay::unitFont(*parent, size, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

QHBoxLayout* rowLayout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 10, 0);
    layout->setSpacing(10);
    return layout;
}

// Drops the fraction of a millisecond: 1999 µs becomes 1 ms.
std::chrono::milliseconds ms(std::chrono::microseconds us) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(us);
}

}  // namespace

RecordBar::RecordBar(CaptureController& c, QWidget* parent)
    : QWidget(parent), c_(c), rows_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("recordBar"));
    // Qt does not clear the background first, so paintEvent has to cover every pixel; its gradient
    // fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keeps the rows off the frame that paintEvent draws with the same width; a child widget
    // reaching the edge would cover it.
    rows_->setContentsMargins(border, border, border, border);
    countdownRow_ = buildCountdown();
    recordingRow_ = buildRecording();
    finishingRow_ = buildFinishing();
    // The rows are complete before the first retranslate and refresh below, which use their labels
    // and buttons without null checks.
    for (QWidget* row : {countdownRow_, recordingRow_, finishingRow_}) rows_->addWidget(row);
    connect(&c.recorder(), &Recorder::changed, this, &RecordBar::refresh);
    // The texts depend on the language and the gradient on the accent colour, so a settings change
    // needs both new labels and a repaint.
    connect(&Settings::instance(), &Settings::changed, this, [this] {
        retranslate();
        update();
    });
    retranslate();
    refresh();
}

QWidget* RecordBar::buildCountdown() {
    auto* row = new QWidget(this);
    auto* layout = rowLayout(row);
    count_ = label(row, 26, QFont::Black, Qt::white);
    countdownText_ = label(row, 13, QFont::DemiBold, Qt::white);
    count_->setObjectName(QStringLiteral("count"));
    countdownText_->setObjectName(QStringLiteral("countdownText"));
    cancel_ = new recbar::BarButton(Glyph::close, false, row);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // Cancelling the countdown goes through the same stopVideo() as the stop button; only the
    // description passed along differs.
    connect(cancel_, &QAbstractButton::clicked, this,
            [this] { runDetached(c_.stopVideo(), "cancelling the recording"); });
    layout->addWidget(count_);
    layout->addWidget(countdownText_, 1);
    layout->addWidget(cancel_);
    return row;
}

QWidget* RecordBar::buildRecording() {
    auto* row = new QWidget(this);
    auto* layout = rowLayout(row);
    dot_ = new recbar::Dot(row);
    state_ = label(row, 13, QFont::Black, red);
    time_ = new recbar::EvenDigitsLabel(row);
    state_->setObjectName(QStringLiteral("state"));
    // As wide as the longer word, so that pausing does not shift the time.
    state_->setMinimumWidth(
        QFontMetrics(state_->font()).horizontalAdvance(QStringLiteral("PAUSE")));
    time_->setObjectName(QStringLiteral("time"));
    time_->setFont(overlay::unitFont(*row, 16, QFont::DemiBold));
    QPalette pal = time_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    time_->setPalette(pal);
    pause_ = new recbar::BarButton(Glyph::pause, false, row);
    pause_->setObjectName(QStringLiteral("pause"));
    stop_ = new recbar::BarButton(Glyph::stop, true, row);
    stop_->setObjectName(QStringLiteral("stop"));
    // The icon and the word are not switched here: refresh sets them from the recorder's state, so
    // they cannot run ahead of it.
    connect(pause_, &QAbstractButton::clicked, this,
            [this] { runDetached(c_.recorder().togglePause(), "pausing the recording"); });
    connect(stop_, &QAbstractButton::clicked, this,
            [this] { runDetached(c_.stopVideo(), "stopping the recording"); });
    layout->addWidget(dot_);
    layout->addWidget(state_);
    layout->addWidget(time_);
    // Takes up the spare width, so the time stays at the left and the two buttons at the right.
    layout->addStretch(1);
    layout->addWidget(pause_);
    layout->addWidget(stop_);
    return row;
}

QWidget* RecordBar::buildFinishing() {
    auto* row = new QWidget(this);
    auto* layout = rowLayout(row);
    layout->addWidget(new recbar::Spinner(row));
    finishingText_ = label(row, 13, QFont::DemiBold, Qt::white);
    layout->addWidget(finishingText_, 1);
    return row;
}

// Compares the stack's current widget with the first two rows; anything else counts as finishing.
QString RecordBar::row() const {
    const QWidget* shown = rows_->currentWidget();
    if (shown == countdownRow_) return QStringLiteral("countdown");
    if (shown == recordingRow_) return QStringLiteral("recording");
    return QStringLiteral("finishing");
}

void RecordBar::refresh() {
    const Recorder& r = c_.recorder();
    switch (r.state()) {
        case RecState::countdown:
            count_->setText(QString::number(r.count()));
            rows_->setCurrentWidget(countdownRow_);
            break;
        case RecState::recording:
        // Both states share one row and differ in the light, the word and the pause button. Each
        // notification also renews the elapsed time, and setters such as those of the light and
        // the time return early when nothing changed.
        case RecState::paused: {
            const bool paused = r.state() == RecState::paused;
            dot_->setPaused(paused);
            state_->setText(paused ? QStringLiteral("PAUSE") : QStringLiteral("REC"));
            time_->setText(fmtDuration(ms(r.elapsed())));
            pause_->setIcon(paused ? Glyph::play : Glyph::pause);
            // The pause button's tooltip depends on the state too: "Resume" while paused, "Pause"
            // otherwise.
            retranslate();
            rows_->setCurrentWidget(recordingRow_);
            break;
        }
        // Idle has no row of its own, so the bar keeps the spinner if it is still on show once the
        // recorder is idle.
        case RecState::finishing:
        case RecState::idle:
            rows_->setCurrentWidget(finishingRow_);
            break;
    }
}

void RecordBar::retranslate() {
    countdownText_->setText(velto::tr("L'enregistrement commence…", "Recording starts…"));
    cancel_->setLabel(velto::tr("Annuler", "Cancel"));
    const bool paused = c_.recorder().state() == RecState::paused;
    pause_->setLabel(paused ? velto::tr("Reprendre", "Resume") : velto::tr("Pause", "Pause"));
    stop_->setLabel(velto::tr("Arrêter (Ctrl+Maj+E)", "Stop (Ctrl+Shift+E)"));
    finishingText_->setText(velto::tr("Finalisation de la vidéo…", "Finishing the video…"));
}

// A dark gradient ending in the darkened accent, framed in red: the window is being recorded.
void RecordBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Runs from left to right across the current width: at 400 pixels the middle stop falls at x =
    // 220.
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, QColor(0x16, 0x17, 0x1B));
    fill.setColorAt(0.55, QColor(0x1E, 0x1F, 0x25));
    fill.setColorAt(1, lerp(Settings::instance().color(), Qt::black, 0.6));
    p.fillRect(rect(), fill);
    // Without a pen each rectangle covers exactly its border pixels; an outline would widen the
    // frame. The corners are painted twice, which does not show because the red is opaque.
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    const QRect r = rect();
    p.drawRect(QRect(0, 0, r.width(), border));
    p.drawRect(QRect(0, r.height() - border, r.width(), border));
    p.drawRect(QRect(0, 0, border, r.height()));
    p.drawRect(QRect(r.width() - border, 0, border, r.height()));
}

// The window manager moves the window when it can; otherwise the bar follows the pointer.
void RecordBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWindow* handle = window()->windowHandle();
    // Once the system has taken the move, dragOffset_ stays empty and mouseMoveEvent leaves the
    // window alone. The handle is null while the window has no native window yet.
    if (handle && handle->startSystemMove()) return;
    // Pointer at (500, 300) and window at (420, 280) give the offset (80, 20); moving the pointer
    // to (510, 300) then puts the window at (430, 280).
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void RecordBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOffset_) return QWidget::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - *dragOffset_);
}

void RecordBar::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends the manual drag.
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace velto
