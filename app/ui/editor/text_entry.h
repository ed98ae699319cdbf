#pragma once

#include <QLineEdit>

namespace velto::editor {

// The floating one-line field in which a label is typed. It shows the text at the size, colour
// and weight the label will have on screen, grows with its text from 140 units, and has a thin
// accent outline, thicker while focused. Enter submits; so does any press outside it while it
// has the keyboard.
class TextEntry : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int minWidth = 140;
    static constexpr int padding = 4;

    explicit TextEntry(QWidget* parent);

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
