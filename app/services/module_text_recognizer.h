#pragma once

#include "services/text_recognizer.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace velto {

// The function a text recognition module exports under the name below: a new recognizer, which
// the caller owns.
using NewTextRecognizer = TextRecognizer* (*)();
inline constexpr char newTextRecognizerSymbol[] = "velto_new_text_recognizer";

// A recognizer that lives in a module (a shared library) loaded on the first recognition, so that
// a program which never reads text does not carry the engine and the libraries it brings. The
// module stays loaded for the rest of the program's life. When it cannot be loaded, recognize
// returns none and installed() turns false; a later call tries again.
class ModuleTextRecognizer final : public TextRecognizer {
public:
    explicit ModuleTextRecognizer(QString path);
    ~ModuleTextRecognizer() override;

    std::optional<QString> recognize(const QImage& picture,
                                     const QStringList& languages) const override;
    bool installed() const override;

private:
    // The module's recognizer, loaded now if it was not yet; null when it cannot be.
    const TextRecognizer* loaded() const;

    const QString path_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<TextRecognizer> recognizer_;
    // Read without the lock, which a load in progress holds.
    mutable std::atomic<bool> failed_ = false;
};

}  // namespace velto
