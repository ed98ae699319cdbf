#pragma once

#include <QAbstractButton>

#include <functional>

namespace velto {

// One small icon button of the title bar. Its label is only a tooltip; the content (an icon or a
// flag) is drawn by the given painter into the chip's content box. A selected chip has a light
// border and background; another one lights up under the mouse. Every chip of the bar has an
// action, so all show the hand cursor. Sizes are logical pixels.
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
    bool hovered_ = false;
};

}  // namespace velto
