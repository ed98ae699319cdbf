#pragma once

#include "services/text_recognizer.h"

namespace velto {

// Text recognition with the Tesseract library and the language data installed with it.
class TesseractRecognizer final : public TextRecognizer {
public:
    std::optional<QString> recognize(const QImage& picture,
                                     const QStringList& languages) const override;
};

}  // namespace velto
