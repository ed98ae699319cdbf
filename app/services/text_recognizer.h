#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velto {

// Reads the text of a picture. recognize may run on any thread, several at once; it blocks for
// as long as recognition takes (a few seconds for a full screen of small text on two cores).
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The text found, lines joined by "\n", trimmed; empty when there is none. languages are
    // ISO 639-2 codes ("fra", "eng"), the most likely first. None when recognition could not
    // start (a language's data missing).
    virtual std::optional<QString> recognize(const QImage& picture,
                                             const QStringList& languages) const = 0;

    // False when the last recognize found no recognition on this computer at all (its module
    // missing or unloadable), as opposed to one that could not read a picture.
    virtual bool installed() const { return true; }
};

// The platform's recognizer; null where the build has none, and the program then offers no text
// recognition.
std::shared_ptr<const TextRecognizer> platformTextRecognizer();

}  // namespace velto
