#pragma once

#include <QFrame>
#include <QPointer>

namespace velto {

class AccentSwatches;

// The drop-down under the title bar's app-colour chip, holding the colour swatches. Choosing a
// colour leaves it open; a press outside closes it, and a press on the chip that opened it
// closes it without reopening it.
class AccentMenu : public QFrame {
    Q_OBJECT
public:
    explicit AccentMenu(QWidget* opener);

    // Opens below the opener, or closes when open.
    void toggle();
    AccentSwatches* swatches() const { return swatches_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> opener_;
    AccentSwatches* swatches_;
};

}  // namespace velto
