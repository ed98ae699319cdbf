#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace velto {

// The picture the editor works on and the file it was saved to or opened from; no file when the
// picture has not been saved.
struct EditorDoc {
    QImage image;
    std::optional<QString> file;
};

}  // namespace velto
