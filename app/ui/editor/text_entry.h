#pragma once

#include <QLineEdit>

namespace velto::editor {

// The floating one-line field in which a label is typed. It shows the text at the size, colour
// and weight the label will have on screen, grows with its text from 140 units, and has a thin
// accent outline, thicker while focused. Enter submits; so does any press outside it while it
// has the keyboard, except on a control that restyles the open field (see keepOpenOnPress).
class TextEntry : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int minWidth = 140;
    static constexpr int padding = 4;

    explicit TextEntry(QWidget* parent);

    // Marks a control whose press restyles the open field (a colour or a width) instead of
    // submitting it. Such a control takes no focus; its parents must pass focus on to the field.
    static void keepOpenOnPress(QWidget* control);

    // size: the label's font size in logical pixels; color: ARGB.
    void restyle(double size, QRgb color);
    void retranslate();
    // Places the text's top-left at view point at (the field's top 4 units above it).
    void placeAt(QPointF at);

signals:
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fitWidth();

    QPointF at_;
};

}  // namespace velto::editor
