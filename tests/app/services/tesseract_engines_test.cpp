// The Tesseract recogniser itself, linked in directly rather than loaded as the program's module:
// what it keeps between calls.
#include "app/ui/editor/text_pictures.h"
#include "services/tesseract_recognizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velto::editor {
namespace {

// Engines left unused are let go, with the memory their languages hold, and loaded again when
// needed.
TEST(TesseractEngines, IdleEnginesAreLetGoAndLoadedAgain) {
    using namespace std::chrono_literals;
    const TesseractRecognizer recognizer(300ms);
    for (int round = 0; round < 2; ++round) {
        const auto text = recognizer.recognize(paragraph(english), {"eng", "fra"});
        ASSERT_TRUE(text.has_value());
        EXPECT_GE(recall(english, *text), 0.9) << text->toStdString();
        EXPECT_GE(recognizer.idleEngines(), 1);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (recognizer.idleEngines() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(recognizer.idleEngines(), 0);
    }
}

}  // namespace
}  // namespace velto::editor
