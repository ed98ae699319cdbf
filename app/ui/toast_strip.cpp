/*
 * Creates a fresh toast widget for each message and keeps it placed at the bottom of the host,
 * following the host's resizes through an event filter. The toast is a child of the host and
 * deletes itself when its time is up or a button is used; the QPointer then becomes null, so place
 * and current see that nothing is shown.
 */
#include "toast_strip.h"

#include "app_theme.h"
#include "services/shell_open.h"
#include "settings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace velto {
namespace {

constexpr int bottomMargin = 16;

QWidget* makeToast(QWidget& host, const QString& message) {
    auto* toast = new QFrame(&host);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setFixedWidth(ToastStrip::width);
    // Text and panel colours swap roles here, so the toast stands out against the panels of the
    // current theme.
    toast->setStyleSheet(QStringLiteral("#toast { background: %1; border-radius: 8px; }"
                                        "#toast QLabel { color: %2; }")
                             .arg(Accent::text().name(), Accent::panel().name()));
    auto* row = new QHBoxLayout(toast);
    row->setContentsMargins(16, 10, 8, 10);
    auto* text = new QLabel(message, toast);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return toast;
}

}  // namespace

ToastStrip::ToastStrip(QWidget& host) : QObject(&host), host_(host) {
    host_.installEventFilter(this);
}

void ToastStrip::show(const QString& message, const std::optional<QString>& path) {
    // Deleting at once also drops the old toast's connections and its pending timer; deleting null
    // does nothing.
    delete toast_;
    toast_ = makeToast(host_, message);
    QWidget* toast = toast_;
    auto* row = static_cast<QHBoxLayout*>(toast->layout());
    if (path) {
        auto* reveal = new QPushButton(velto::tr("Afficher", "Show"), toast);
        reveal->setObjectName(QStringLiteral("toastAction"));
        // The path is copied into the lambda because the argument may be gone by the time of the
        // click.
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
    } else {
        // With the toast as context, the timer does nothing if this toast was replaced earlier, so
        // it cannot cut the next one short.
        QTimer::singleShot(timeout_, toast, &QObject::deleteLater);
    }
    toast->adjustSize();
    place();
    toast->show();
    toast->raise();
}

void ToastStrip::place() {
    if (!toast_) return;
    const int h = toast_->sizeHint().height();
    // In a 1000 × 700 host, a toast 44 high goes to x = (1000 - 460) / 2 = 270 and y = 700 - 44 -
    // 16 = 640.
    toast_->setGeometry((host_.width() - width) / 2, host_.height() - h - bottomMargin, width, h);
}

bool ToastStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &host_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace velto
