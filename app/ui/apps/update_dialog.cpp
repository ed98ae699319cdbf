/*
 * Offers a newer version in a modal dialog with a message and two buttons. The static message
 * function first bounds both version strings, then places them in the English or French sentence;
 * the constructor shows that result as plain text. Both buttons end the dialog, and only Download
 * goes on to open the installer's address.
 */
#include "update_dialog.h"

#include "services/shell_open.h"
#include "ui/widgets/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {
namespace {

const QColor red = QColor::fromRgba(0xFFE10600);

// A version from the server is untrusted text: shown on one line and never longer than max.
QString bounded(const QString& version, int max) {
    // Whitespace is collapsed before measuring, so line breaks become single spaces and padding
    // does not use up the limit. With max 24, a string of 24 stays whole, while one of 30 becomes
    // 23 characters plus the ellipsis.
    QString oneLine = version.simplified();
    if (oneLine.size() > max) oneLine = oneLine.left(max - 1) + QChar(0x2026);
    return oneLine;
}

}  // namespace

// Being static, it gives the text without building a dialog. Only the versions are bounded; the
// name goes in as passed.
QString UpdateDialog::message(const QString& name, const QString& remote, const QString& own,
                              bool english) {
    const QString r = bounded(remote, maxVersionLength), o = bounded(own, maxVersionLength);
    if (english)
        return name + " " + r + " is available (you have " + o +
               ").\nDownload and run the installer: your settings and files are kept.";
    return name + " " + r + " est disponible (vous avez la " + o +
           QStringLiteral(
               ").\nTéléchargez et lancez l'installeur : vos réglages et vos fichiers "
               "sont conservés.");
}

UpdateDialog::UpdateDialog(const QString& name, const QString& remote, const QString& own,
                           bool english, const QUrl& installer, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("updateDialog"));
    setModal(true);
    // Qt deletes the dialog once it closes, so it must be created with new and the caller must not
    // use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = english ? QStringLiteral("New version available")
                                  : QStringLiteral("Nouvelle version disponible");
    setWindowTitle(title);
    setMinimumWidth(440);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(glyphIcon(Glyph::update, red, 30).pixmap(30, 30));
    head->addWidget(icon);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    head->addWidget(heading, 1);
    column->addLayout(head);
    auto* text = new QLabel(message(name, remote, own, english), this);
    text->setObjectName(QStringLiteral("message"));
    // Without this, Qt would guess the format and could render markup inside a version string. The
    // line break in the message still shows.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* later =
        new QPushButton(english ? QStringLiteral("Later") : QStringLiteral("Plus tard"), this);
    later->setObjectName(QStringLiteral("later"));
    auto* download =
        new QPushButton(english ? QStringLiteral("Download") : QStringLiteral("Télécharger"), this);
    download->setObjectName(QStringLiteral("download"));
    download->setIcon(glyphIcon(Glyph::download, Qt::white, 18));
    download->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                       " border-radius: 8px; padding: 7px 16px; font-weight: 600; }")
            .arg(red.name()));
    // Enter triggers Download, unless another button in the dialog has the focus.
    download->setDefault(true);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    // The URL is captured by value because the constructor's reference may be gone by the time of
    // the click. The dialog closes first, and its deletion waits until this handler has returned,
    // so the captured URL can still be read.
    connect(download, &QPushButton::clicked, this, [this, installer] {
        accept();
        openUrl(installer);
    });
    buttons->addWidget(later);
    buttons->addWidget(download);
    column->addLayout(buttons);
}

}  // namespace velto
