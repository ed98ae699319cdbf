#pragma once

#include "services/text_recognizer.h"

#include <chrono>
#include <memory>

namespace velto {

// Text recognition with the Tesseract library and the language data installed with it.
class TesseractRecognizer final : public TextRecognizer {
public:
    // Engines left unused for keepIdle are let go, with the memory their languages hold (15 to
    // 25 MB each).
    explicit TesseractRecognizer(std::chrono::milliseconds keepIdle = std::chrono::minutes(2));
    ~TesseractRecognizer() override;

    std::optional<QString> recognize(const QImage& picture,
                                     const QStringList& languages) const override;

    // How many loaded engines wait for the next call.
    int idleEngines() const;

    class Engines;

private:
    // Engines with their languages loaded, kept between calls: loading costs about a tenth of
    // reading a full screen.
    std::unique_ptr<Engines> engines_;
};

}  // namespace velto
