/*
 * Asks for confirmation before a deletion and returns the answer; it deletes no file itself. The
 * constructor builds the styled window with the question, the name and two buttons wired to reject
 * and accept. The static ask runs it modally and turns the result into a bool, so the caller acts
 * on true alone.
 */
#include "delete_dialog.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto::home {

DeleteDialog::DeleteDialog(const QString& name, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deleteDialog"));
    const QString question = velto::tr("Supprimer cette capture ?", "Delete this capture?");
    setWindowTitle(question);
    setModal(true);
    // Colours and wording are read once, here; a settings change while the dialog is open does not
    // restyle it.
    const QColor text = Accent::text(), muted = Accent::muted(), accent = Accent::accent();
    setStyleSheet(
        QStringLiteral("QDialog { background: %1; }"
                       "QPushButton { min-height: 38px; padding: 0 18px; border-radius: 10px;"
                       " font-weight: 600; }"
                       "QPushButton#cancel { color: %2; background: transparent;"
                       " border: 1px solid %3; }"
                       "QPushButton#delete { color: white; background: %4; border: none; }")
            .arg(Accent::panel().name(), accent.name(), Accent::line().name(QColor::HexArgb),
                 accent.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 24, 26, 20);
    column->setSpacing(10);
    auto* title = new QLabel(question, this);
    title->setObjectName(QStringLiteral("question"));
    title->setFont(overlay::unitFont(*this, 18, QFont::ExtraBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    auto* file = new QLabel(name, this);
    file->setObjectName(QStringLiteral("fileName"));
    // A file name may contain characters that look like markup; plain text shows them as they are.
    file->setTextFormat(Qt::PlainText);
    file->setWordWrap(true);
    file->setFont(overlay::unitFont(*this, 13, QFont::Normal));
    file->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name(QColor::HexArgb)));
    column->addWidget(title);
    column->addWidget(file);
    column->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(velto::tr("Annuler", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* remove = new QPushButton(velto::tr("Supprimer", "Delete"), this);
    remove->setObjectName(QStringLiteral("delete"));
    for (QPushButton* b : {cancel, remove}) b->setCursor(Qt::PointingHandCursor);
    // Enter cancels, unless the keyboard focus has been moved to the delete button.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    setMinimumWidth(380);
}

bool DeleteDialog::ask(const QString& name, QWidget* parent) {
    // exec() runs its own event loop, in which the parent may be destroyed and take the dialog
    // with it. The QPointer then becomes null and the deletion below is skipped.
    QPointer<DeleteDialog> dialog = new DeleteDialog(name, parent);
    const int answer = dialog->exec();
    if (dialog) dialog->deleteLater();
    // Escape and closing the window count as a rejection, so they give false like the cancel
    // button.
    return answer == QDialog::Accepted;
}

}  // namespace velto::home
