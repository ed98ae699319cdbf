#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

namespace velto::home {

// The home page's background picture, read and scaled off the UI thread. Reading the JPEG and
// scaling it smoothly to the page took 30–40 ms of the page's first paint, and again at each new
// size while the window was being resized. One for the program: the page is built again after
// each capture and finds the picture already scaled.
class HomeBackground : public QObject {
    Q_OBJECT

public:
    static HomeBackground& instance();

    // The picture covering `pixels` (cropped around its centre) when it is ready. Otherwise it has
    // one scaled and returns the latest it has, of another size (to be stretched meanwhile) or
    // null before the first, and announces ready() when the new one is there.
    const QImage& covering(QSize pixels);

signals:
    void ready();

private:
    using QObject::QObject;
    void scaleTo(QSize pixels);

    QImage scaled_;
    QSize wanted_;
    bool scaling_ = false;
    bool missing_ = false;  // the picture cannot be read: the page stays plain
};

// The picture at `path` scaled to cover `pixels` and cropped around its centre; null when it
// cannot be read.
QImage coverPicture(const QString& path, QSize pixels);

}  // namespace velto::home
