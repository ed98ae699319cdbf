#include "clipboard_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <new>

#include "pixel_rows.h"

namespace velto::host {

namespace {

// Room for size bytes in bytes, reusing its memory unless someone else still shares it.
char* reserveBytes(QByteArray& bytes, size_t size) {
    if (bytes.isDetached()) {
        bytes.resize(qsizetype(size));
    } else {
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    }
    return bytes.data();
}

}  // namespace

bool ClipboardWriter::copyImage(const uint8_t* pixels, int w, int h, bool rgba) {
    Encoded& encoded = _buffers[_next];
    try {
        if (!encode(pixels, w, h, rgba, encoded)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    _next ^= 1;
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), encoded.png);
    mime->setData(QStringLiteral("image/bmp"), encoded.bmp);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    return clipboard->ownsClipboard();
}

bool ClipboardWriter::encode(const uint8_t* pixels, int w, int h, bool rgba, Encoded& out) {
    const auto bmpSize = bmpFileSize(w, h);
    if (!bmpSize || !_png.encode(pixels, w, h, rgba)) return false;
    char* png = reserveBytes(out.png, _png.size());
    for (const auto piece : _png.pieces()) {
        std::memcpy(png, piece.data(), piece.size());
        png += piece.size();
    }
    char* bmp = reserveBytes(out.bmp, *bmpSize);
    return writeBmpFile(pixels, w, h, rgba, reinterpret_cast<uint8_t*>(bmp));
}

}  // namespace velto::host
