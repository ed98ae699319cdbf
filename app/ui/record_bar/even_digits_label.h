#pragma once

#include <QWidget>

namespace velto::recbar {

// One line of text whose digits each sit in a cell as wide as the widest digit, so that a
// running time does not shake whatever the font's digit widths.
class EvenDigitsLabel : public QWidget {
    Q_OBJECT
public:
    explicit EvenDigitsLabel(QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal advance(QChar c) const;

    QString text_;
};

}  // namespace velto::recbar
