#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velto::editor {

// The answer of the Save as dialog: the chosen path and whether the JPG type was chosen.
struct SaveChoice {
    QString path;
    bool jpgType = false;
};

// Asks for a path to save to, starting in folder with name suggested; none when cancelled.
using SaveDialog = std::function<std::optional<SaveChoice>(QWidget* parent, const QString& folder,
                                                           const QString& name)>;

// Qt's own save dialog with the PNG and JPG types. A name typed without extension gets the chosen
// type's extension before the dialog checks for an existing file, so the overwrite question is
// asked about the file that will really be written.
std::optional<SaveChoice> askSavePath(QWidget* parent, const QString& folder, const QString& name);

// path with the type's extension appended unless it already ends in .png, .jpg or .jpeg: the
// bytes written always match the name's extension.
QString withTypeExtension(const QString& path, bool jpgType);
// Whether a path is written as JPEG: its extension is .jpg or .jpeg in any case.
bool isJpegPath(const QString& path);
// Whether the editor writes files of this path's type: .png, .jpg or .jpeg in any case.
bool isWrittenType(const QString& path);

}  // namespace velto::editor
