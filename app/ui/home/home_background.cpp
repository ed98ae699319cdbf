#include "home_background.h"

#include <QFuture>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace velto::home {

HomeBackground& HomeBackground::instance() {
    static HomeBackground background;
    return background;
}

const QImage& HomeBackground::covering(QSize pixels) {
    if (missing_ || pixels.isEmpty() || scaled_.size() == pixels) return scaled_;
    wanted_ = pixels;
    if (!scaling_) scaleTo(pixels);
    return scaled_;
}

// The picture is read again for each size rather than kept: sizes change seldom, and keeping
// it at its own size would hold 6 MB for the program's life.
void HomeBackground::scaleTo(QSize pixels) {
    scaling_ = true;
    QtConcurrent::run([pixels] {
        return coverPicture(QStringLiteral(":/assets/home_bg.jpg"), pixels);
    }).then(this, [this, pixels](QImage picture) {
        scaling_ = false;
        missing_ = picture.isNull();
        scaled_ = std::move(picture);
        // While a window is being resized, sizes arrive faster than pictures: one at a time,
        // the latest asked for next.
        if (wanted_ != pixels && !missing_) scaleTo(wanted_);
        emit ready();
    });
}

QImage coverPicture(const QString& path, QSize pixels) {
    QImageReader reader(path);
    const QSize own = reader.size();
    if (own.isEmpty() || pixels.isEmpty()) return {};
    // Decoded straight to the size shown: the picture at its own size (6 MB) is never made.
    const QSize cover = own.scaled(pixels, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(cover);
    reader.setScaledClipRect(
        QRect(QPoint((cover.width() - pixels.width()) / 2, (cover.height() - pixels.height()) / 2),
              pixels));
    return reader.read();
}

}  // namespace velto::home
