/*
 * Shows one toast at a time over a host widget, near its bottom edge. show() replaces the current
 * toast and hands over to sync(), which alone decides whether it is displayed and whether its
 * expiry timer runs. Changes of permission and the host's show and hide events lead to sync() as
 * well, while a resize only places the toast again.
 */
#include "toast_strip.h"

#include "services/shell_open.h"
#include "settings/settings.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velto {
namespace {

constexpr int bottomMargin = 16;

QWidget* makeToast(QWidget& host, const QString& message) {
    auto* toast = new QFrame(&host);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setFixedWidth(ToastStrip::width);
    // The buttons are drawn here too: the platform's own push button is a light box that
    // stands out of the dark toast.
    const QColor ink = Accent::panel();
    // The accent's text colour is the background here and its panel colour the ink. HexArgb keeps
    // the alpha that a plain colour name would drop.
    toast->setStyleSheet(
        QStringLiteral("#toast { background: %1; border-radius: 8px; }"
                       "#toast QLabel { color: %2; }"
                       "#toastAction { color: %2; background: transparent; border: 1px solid %3;"
                       " border-radius: 6px; padding: 4px 12px; font-weight: 600; }"
                       "#toastAction:hover { background: %4; }"
                       "#toastDismiss { color: %2; background: transparent; border: none;"
                       " border-radius: 6px; padding: 4px 6px; }"
                       "#toastDismiss:hover { background: %4; }")
            .arg(Accent::text().name(), ink.name(), withAlpha(ink, 0.45).name(QColor::HexArgb),
                 withAlpha(ink, 0.14).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(toast);
    row->setContentsMargins(16, 10, 8, 10);
    auto* text = new QLabel(message, toast);
    // Markup in a message is shown literally, not interpreted.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return toast;
}

}  // namespace

ToastStrip::ToastStrip(QWidget& host) : QObject(&host), host_(host) {
    expiry_.setSingleShot(true);
    connect(&expiry_, &QTimer::timeout, this, [this] { delete toast_; });
    host_.installEventFilter(this);
}

void ToastStrip::show(const QString& message, const std::optional<QString>& path) {
    delete toast_;
    expiry_.stop();
    toast_ = makeToast(host_, message);
    // A toast with a path offers an action, so it stays until a button closes it or another toast
    // replaces it.
    expires_ = !path;
    // Up to 60 characters get timeout_, longer messages proportionally more: 90 characters get one
    // and a half times as long.
    expiry_.setInterval(timeout_ * std::max<qsizetype>(60, message.size()) / 60);
    QWidget* toast = toast_;
    auto* row = static_cast<QHBoxLayout*>(toast->layout());
    if (path) {
        auto* reveal = new QPushButton(velto::tr("Afficher", "Show"), toast);
        reveal->setObjectName(QStringLiteral("toastAction"));
        // The click comes from a child of the toast, so the toast is deleted only after the signal
        // is over.
        connect(reveal, &QPushButton::clicked, toast, [toast, file = *path] {
            showInFolder(file);
            toast->deleteLater();
        });
        row->addWidget(reveal);
        auto* dismiss = new QToolButton(toast);
        dismiss->setObjectName(QStringLiteral("toastDismiss"));
        dismiss->setText(QStringLiteral("✕"));
        connect(dismiss, &QToolButton::clicked, toast, &QObject::deleteLater);
        row->addWidget(dismiss);
    }
    toast->adjustSize();
    sync();
}

void ToastStrip::setAllowed(bool allowed) {
    if (allowed_ == allowed) return;
    allowed_ = allowed;
    sync();
}

// Puts the toast on screen or out of sight as the page allows; a toast that expires counts its
// time only while it can be seen.
void ToastStrip::sync() {
    if (!toast_) return;
    const bool onScreen = allowed_ && host_.isVisible();
    // Follows the permission, not onScreen: a child allowed under a hidden host appears together
    // with it.
    toast_->setVisible(allowed_);
    if (allowed_) {
        place();
        toast_->raise();
    }
    // Going out of sight stops the timer, and coming back starts the full interval again. The
    // isActive() check keeps a repeated sync() from prolonging a toast already counting.
    if (!onScreen)
        expiry_.stop();
    else if (expires_ && !expiry_.isActive())
        expiry_.start();
}

void ToastStrip::place() {
    if (!toast_) return;
    const int h = toast_->sizeHint().height();
    toast_->setGeometry((host_.width() - width) / 2, host_.height() - h - bottomMargin, width, h);
}

bool ToastStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &host_) {
        if (event->type() == QEvent::Resize) place();
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) sync();
    }
    // The host still receives the event, as the base filter returns false.
    return QObject::eventFilter(watched, event);
}

}  // namespace velto
