#pragma once

#include "services/text_recognizer.h"

#include <memory>

namespace velto {

// Text recognition with the Tesseract library and the language data installed with it.
class TesseractRecognizer final : public TextRecognizer {
public:
    TesseractRecognizer();
    ~TesseractRecognizer() override;

    std::optional<QString> recognize(const QImage& picture,
                                     const QStringList& languages) const override;

    class Engines;

private:
    // Engines with their languages loaded, kept between calls: loading costs about a tenth of
    // reading a full screen.
    std::unique_ptr<Engines> engines_;
};

}  // namespace velto
