#include "clipboard_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>
#include <optional>

#include "pixel_rows.h"

namespace velto::host {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString bmpType = QStringLiteral("image/bmp");

// The clipboard content: both encodings are produced only when a program asks for them.
class PictureMimeData : public QMimeData {
public:
    PictureMimeData(Picture picture, QFuture<QByteArray> png)
        : picture_(std::move(picture)), png_(std::move(png)) {}

    QStringList formats() const override { return {pngType, bmpType}; }
    bool hasFormat(const QString& type) const override {
        return type == pngType || type == bmpType;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type == pngType) return png_.result();
        if (type == bmpType) return bmp();
        return {};
    }

private:
    QByteArray bmp() const {
        if (!bmp_) {
            bmp_ = QByteArray();
            try {
                const auto size = bmpFileSize(picture_.w, picture_.h);
                QByteArray file(qsizetype(size.value_or(0)), Qt::Uninitialized);
                if (size && writeBmpFile(picture_.pixels.data(), picture_.w, picture_.h,
                                         picture_.rgba, reinterpret_cast<uint8_t*>(file.data())))
                    bmp_ = std::move(file);
            } catch (const std::bad_alloc&) {
            }
        }
        return *bmp_;
    }

    Picture picture_;
    QFuture<QByteArray> png_;
    mutable std::optional<QByteArray> bmp_;
};

}  // namespace

bool ClipboardWriter::copyImage(const Picture& picture) {
    if (!holdsPixels(picture) || !bmpFileSize(picture.w, picture.h)) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(new PictureMimeData(picture, png_.png(picture)), QClipboard::Clipboard);
    return clipboard->ownsClipboard();
}

}  // namespace velto::host
