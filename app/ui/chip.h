#pragma once

#include <QAbstractButton>

#include <functional>

namespace velto {

// One small icon button of the title bar. Its label is only a tooltip; the content (an icon or a
// flag) is drawn by the given painter into the chip's content box. A selected chip has a light
// border and background; a chip with an action lights up under the mouse and shows the hand
// cursor; a chip without one does neither. Sizes are logical pixels.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    using ContentPainter = std::function<void(QPainter&, const QRectF& box)>;

    Chip(ContentPainter content, QWidget* parent);

    // The French and English label; the tooltip follows the interface language.
    void setLabel(const char* fr, const char* en);
    void retranslate();
    void setContent(ContentPainter content);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Whether a press does something (a connected action).
    void setActionable(bool actionable);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ContentPainter content_;
    const char* fr_ = "";
    const char* en_ = "";
    bool selected_ = false;
    bool actionable_ = true;
    bool hovered_ = false;
};

}  // namespace velto
