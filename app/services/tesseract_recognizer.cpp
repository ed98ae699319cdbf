#include "services/tesseract_recognizer.h"

#include <tesseract/baseapi.h>

#include <memory>

namespace velto {
namespace {

// Screens show text at about 96 dots per inch; saying so spares the engine its guess (and the
// warning it prints about it).
constexpr int screenDpi = 96;

}  // namespace

std::optional<QString> TesseractRecognizer::recognize(const QImage& picture,
                                                      const QStringList& languages) const {
    if (picture.isNull()) return QString();
    // Grey levels are all the engine reads; converting first spares it a copy of the colours.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    tesseract::TessBaseAPI api;
    // The engine's chatter ("Empty page!!") would otherwise land on the program's stderr.
    api.SetVariable("debug_file", "/dev/null");
    const QByteArray langs = languages.join(QLatin1Char('+')).toUtf8();
    if (api.Init(nullptr, langs.constData(), tesseract::OEM_LSTM_ONLY) != 0) return std::nullopt;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(screenDpi);
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    api.End();
    if (!text) return std::nullopt;
    return QString::fromUtf8(text.get()).trimmed();
}

}  // namespace velto
