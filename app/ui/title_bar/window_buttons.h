#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace velto {

// One caption button: a drawn glyph that lights up under the mouse (the close button in red)
// and shows its label as a tooltip only after the mouse has rested on it for 800 ms.
class Caption : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { minimize, maximize, restore, close };
    static constexpr int toolTipDelayMs = 800;

    Caption(Glyph glyph, QWidget* parent);

    void setGlyph(Glyph glyph);
    Glyph glyph() const { return glyph_; }
    void setLabel(const QString& label);
    const QString& label() const { return label_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showLabel();

    Glyph glyph_;
    QString label_;
    bool hovered_ = false;
    QTimer rest_;
};

// Minimize, maximize or restore, and close, driving the top-level window. The middle button
// follows the window's real state, whatever changed it (this button, the window manager, a
// keyboard shortcut, a double click on the title bar).
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    explicit WindowButtons(QWidget* parent);

    bool maximized() const { return maximized_; }
    Caption* minimizeButton() const { return minimize_; }
    Caption* maximizeButton() const { return maximize_; }
    Caption* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void setMaximized(bool maximized);
    void retranslate();

    Caption* minimize_;
    Caption* maximize_;
    Caption* close_;
    QPointer<QWidget> window_;
    bool maximized_ = false;
};

}  // namespace velto
