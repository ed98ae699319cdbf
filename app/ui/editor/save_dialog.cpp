/*
 * Asks for a save path with Qt's file dialog and judges a path's format by its extension. The
 * dialog gives back a path and the chosen type, and withTypeExtension combines such a pair into a
 * path the editor can write. An extension already in the path wins over the chosen type.
 */
#include "ui/editor/save_dialog.h"

#include "settings/settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace velto::editor {
namespace {

const QString pngFilter = QStringLiteral("PNG (*.png)");
const QString jpgFilter = QStringLiteral("JPG (*.jpg *.jpeg)");

}  // namespace

// Any other ending counts as part of the name: shot.v2 with jpgType false becomes shot.v2.png,
// while a.png with jpgType true stays a.png.
QString withTypeExtension(const QString& path, bool jpgType) {
    if (isWrittenType(path)) return path;
    return path + (jpgType ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

bool isJpegPath(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg");
}

bool isWrittenType(const QString& path) {
    return isJpegPath(path) || QFileInfo(path).suffix().toLower() == QStringLiteral("png");
}

std::optional<SaveChoice> askSavePath(QWidget* parent, const QString& folder, const QString& name) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent, velto::tr("Enregistrer sous", "Save as"),
                                                   QDir(folder).filePath(name));
    // With this attribute set, exec() would delete the dialog before its result is read below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters({pngFilter, jpgFilter});
    dialog->setDefaultSuffix(QStringLiteral("png"));
    // The default suffix does not follow the type list by itself; without this, a bare name under
    // JPG would get .png.
    QObject::connect(
        dialog, &QFileDialog::filterSelected, dialog, [d = dialog.data()](const QString& f) {
            d->setDefaultSuffix(f == jpgFilter ? QStringLiteral("jpg") : QStringLiteral("png"));
        });
    const int answer = dialog->exec();
    // The page, and the dialog with it, may have gone while the dialog was open.
    if (!dialog) return std::nullopt;
    std::optional<SaveChoice> choice;
    if (answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        choice = SaveChoice{dialog->selectedFiles().constFirst(),
                            dialog->selectedNameFilter() == jpgFilter};
    // The dialog would otherwise live as long as its parent, one more for each save.
    delete dialog.data();
    return choice;
}

}  // namespace velto::editor
