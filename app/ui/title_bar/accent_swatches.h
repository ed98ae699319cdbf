#pragma once

#include <QWidget>

namespace velto {

// The eight app colours as round swatches of 34 logical pixels, 8 apart, in the palette's
// order. A press sets the accent; the current one carries a ring and a white check mark; the
// tooltip is the colour's name in the interface language. Follows the settings in place.
class AccentSwatches : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        gradient,  // the title bar's menu: lit at the top left, ring in the text colour
        plain,     // the settings dialog: flat colours, white ring
    };
    static constexpr int swatch = 34;
    static constexpr int gap = 8;

    AccentSwatches(Look look, int columns, QWidget* parent);

    // The swatch of palette entry index, and the entry under a point (-1 for none).
    QRect swatchRect(int index) const;
    int swatchAt(QPoint pos) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintSwatch(QPainter& p, int index, bool current) const;

    Look look_;
    int columns_;
};

}  // namespace velto
