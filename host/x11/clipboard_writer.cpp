#include "clipboard_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <new>
#include <optional>

#include "pixel_rows.h"

namespace velto::host {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString bmpType = QStringLiteral("image/bmp");
// The PNG's older name, offered first. Clipboard managers of the GNOME 2 lineage (xfce4-clipman
// among them) copy every new content as it comes but give back all forms but the first they
// copied when its owner ends; this one goes in the PNG's place.
const QString pngAliasType = QStringLiteral("image/x-png");

// The clipboard content: both encodings are produced only when a program asks for them.
class PictureMimeData : public QMimeData {
public:
    PictureMimeData(Picture picture, QFuture<QByteArray> png, ClipboardHandover* handover)
        : picture_(std::move(picture)), png_(std::move(png)), handover_(handover) {}

    QStringList formats() const override {
        noteRequest();
        return {pngAliasType, pngType, bmpType};
    }
    bool hasFormat(const QString& type) const override {
        return type == pngAliasType || type == pngType || type == bmpType;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        noteRequest();
        if (type == pngType || type == pngAliasType) return png_.result();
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

    void noteRequest() const {
        if (handover_) handover_->noteRequest();
    }

    Picture picture_;
    QFuture<QByteArray> png_;
    mutable std::optional<QByteArray> bmp_;
    // Gone with the platform; the content may stay on the clipboard longer.
    QPointer<ClipboardHandover> handover_;
};

}  // namespace

ClipboardWriter::ClipboardWriter(SharedPng& png, HandoverTiming timing)
    : png_(png), handover_([] { return QGuiApplication::clipboard()->ownsClipboard(); }, timing) {}

bool ClipboardWriter::copyImage(const Picture& picture) {
    if (!holdsPixels(picture) || !bmpFileSize(picture.w, picture.h)) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(new PictureMimeData(picture, png_.png(picture), &handover_),
                           QClipboard::Clipboard);
    return clipboard->ownsClipboard();
}

// Whatever the manager did, the clipboard is let go afterwards, so that the toolkit does not
// wait for a manager at teardown. A manager that copied the content serves it from then on.
void ClipboardWriter::handOver(std::function<void()> done) {
    handover_.start([done = std::move(done)] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->ownsClipboard()) clipboard->clear(QClipboard::Clipboard);
        done();
    });
}

}  // namespace velto::host
