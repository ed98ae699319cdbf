/*
 * Paints a flat toolbar button from three states: enabled, selected and hovered. The setter and
 * the enter and leave handlers record a state and ask for a repaint, and paintEvent derives the
 * background and the content colour from them. Each constructor fills one of icon_ and content_,
 * which decides what is drawn on top.
 */
#include "ui/editor/tool_button.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace velto::editor {

ToolButton::ToolButton(Glyph icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

ToolButton::ToolButton(Content content, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ToolButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ToolButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a gap between neighbours: a 40-unit button gets a 36-unit background.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (selected_)
        p.setBrush(Accent::accentSoft());
    else if (hovered_ && isEnabled())
        p.setBrush(withAlpha(Accent::text(), 0.08));
    else
        p.setBrush(Qt::NoBrush);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, 10, 10);
    // Disabled wins over selected here, though a disabled selected button keeps its soft
    // background.
    const QColor color = !isEnabled() ? Accent::faint()
                         : selected_  ? Accent::accent()
                                      : Accent::text();
    if (icon_)
        paintGlyph(p, *icon_, QRectF(0, 0, 20, 20).translated(r.center() - QPointF(10, 10)), color,
                   20);
    else if (content_)
        content_(p, r, color);
}

}  // namespace velto::editor
