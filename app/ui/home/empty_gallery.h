#pragma once

#include <QWidget>

namespace velto::home {

// What the gallery shows while there is no capture: a rounded box across the width with a
// gallery icon and "Your captures will appear here.".
class EmptyGallery : public QWidget {
    Q_OBJECT
public:
    explicit EmptyGallery(QWidget* parent);

    QSize sizeHint() const override { return {400, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velto::home
