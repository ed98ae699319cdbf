#pragma once

#include <QImage>
#include <QWidget>

namespace velto {

// A plain view of the document's picture until the editor replaces it: the whole picture,
// scaled down to fit and centred, never scaled up. Like the home page it takes the keyboard focus
// when shown, so that Ctrl+N works without a click.
class PicturePage : public QWidget {
    Q_OBJECT
public:
    PicturePage(QImage picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QImage picture_;
};

}  // namespace velto
