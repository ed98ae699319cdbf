#pragma once

#include "ui/widgets/icon_font.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace velto::editor {

// The square toolbar button: an icon, or custom content (the width dots). Selected draws a soft
// accent background with an accent icon; disabled draws the faint colour and ignores clicks.
// It never takes the keyboard focus, which stays with the editor.
class ToolButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 40;
    // Paints custom content in the button's rectangle with the given colour.
    using Content = std::function<void(QPainter&, const QRectF&, const QColor&)>;

    ToolButton(Glyph icon, QWidget* parent);
    ToolButton(Content content, QWidget* parent);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<Glyph> icon_;
    Content content_;
    bool selected_ = false;
    bool hovered_ = false;
};

}  // namespace velto::editor
