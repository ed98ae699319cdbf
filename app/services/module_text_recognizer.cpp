/*
 * Delegates recognition to an object created by a factory function that a shared library exports.
 * The first request loads it under the mutex and later ones reuse it; the outcome of a load is
 * kept in an atomic flag, which can be queried without waiting.
 */
#include "services/module_text_recognizer.h"

#include <QLibrary>
#include <QtDebug>

namespace velto {

ModuleTextRecognizer::ModuleTextRecognizer(QString path) : path_(std::move(path)) {}

ModuleTextRecognizer::~ModuleTextRecognizer() = default;

const TextRecognizer* ModuleTextRecognizer::loaded() const {
    const std::lock_guard lock(mutex_);
    if (recognizer_) return recognizer_.get();
    // Never unloaded: the recognizer's code and its engine's threads live in the module.
    QLibrary module(path_);
    // Resolving also loads the library, so null means either step failed.
    const auto make = reinterpret_cast<NewTextRecognizer>(module.resolve(newTextRecognizerSymbol));
    if (make) recognizer_.reset(make());
    failed_ = !recognizer_;
    if (!recognizer_)
        qWarning().noquote() << "Text recognition unavailable:" << module.errorString();
    return recognizer_.get();
}

std::optional<QString> ModuleTextRecognizer::recognize(const QImage& picture,
                                                       const QStringList& languages) const {
    const TextRecognizer* recognizer = loaded();
    if (!recognizer) return std::nullopt;
    return recognizer->recognize(picture, languages);
}

// Also true before the first load has been tried.
bool ModuleTextRecognizer::installed() const {
    return !failed_;
}

}  // namespace velto
