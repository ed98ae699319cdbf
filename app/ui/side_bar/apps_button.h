#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace velto {

// The side bar's picture button that opens the apps page: rounded, with a red glow that grows,
// and a 3 % enlargement, while the mouse is over it. In English or French as told.
class AppsButton : public QAbstractButton {
    Q_OBJECT
public:
    AppsButton(const QString& appKey, bool english, QWidget* parent);

    void setEnglish(bool english);
    bool english() const { return english_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animateTo(double hover);

    QString appKey_;
    bool english_;
    QPixmap picture_;
    double hover_ = 0;  // 0 at rest, 1 under the mouse
    QVariantAnimation animation_;
};

}  // namespace velto
