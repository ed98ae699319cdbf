// The entry point of the text recognition module, which the program loads on its first recognition
// (ModuleTextRecognizer): the engine and the libraries it links, network and TLS ones among them,
// cost memory and start-up work that a program which may never read text should not pay.
#include "services/module_text_recognizer.h"
#include "services/tesseract_recognizer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT velto::TextRecognizer* velto_new_text_recognizer() {
    static_assert(std::is_same_v<decltype(&velto_new_text_recognizer), velto::NewTextRecognizer>);
    return new velto::TesseractRecognizer();
}
