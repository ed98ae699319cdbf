#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace velto::editor {

enum class EditorIcon {
    pen,
    marker,
    arrow,
    box,
    text,
    crop,
    undo,
    redo,
    copy,
    save,
    saveAs,
    tintora,
    check,
    folder
};

// Draws the icon from the Material icon font, centred in box (logical pixels), size box height.
void paintIcon(QPainter& p, EditorIcon icon, const QRectF& box, const QColor& color);
// The icon as a QIcon for menus, at size logical pixels.
QIcon menuIcon(EditorIcon icon, int size, const QColor& color);

}  // namespace velto::editor
