// Text recognition as "Copy text" uses it: paragraphs rendered as a screen shows them come back
// word for word in both languages, and a redaction leaves nothing to read.
#include "app/ui/editor/text_pictures.h"
#include "services/module_text_recognizer.h"
#include "services/text_bands.h"
#include "services/text_recognizer.h"
#include "settings/settings.h"
#include "ui/editor/redaction.h"
#include "ui/editor/text_copy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <future>

namespace velto::editor {
namespace {

struct Paragraph {
    const char* lang;
    const QString* text;
};

class ParagraphsInEachLanguage : public testing::TestWithParam<Paragraph> {};

TEST_P(ParagraphsInEachLanguage, ComeBackWordForWord) {
    const auto recognizer = platformTextRecognizer();
    ASSERT_NE(recognizer, nullptr);
    const Paragraph c = GetParam();
    const auto text = recognizer->recognize(paragraph(*c.text),
                                            recognitionLanguages(QString::fromLatin1(c.lang)));
    ASSERT_TRUE(text.has_value());
    EXPECT_GE(recall(*c.text, *text), 0.9) << text->toStdString();
}

// The last rows: a paragraph in the other language than the interface's.
INSTANTIATE_TEST_SUITE_P(TextRecognition, ParagraphsInEachLanguage,
                         testing::Values(Paragraph{"fr", &french}, Paragraph{"en", &english},
                                         Paragraph{"en", &french}, Paragraph{"fr", &english}));

// Both paragraphs one above the other, as two bands read side by side: every line comes back,
// in order.
TEST(TextRecognition, BandsReadSideBySideKeepTheOrderOfTheLines) {
    QImage page(760, 260, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 10, paragraph(french));
    p.drawImage(0, 140, paragraph(english));
    p.end();
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(textBands(grey, 2).size(), 2u);
    const auto text = platformTextRecognizer()->recognize(page, recognitionLanguages("fr"));
    ASSERT_TRUE(text.has_value());
    EXPECT_GE(recall(french + "\n" + english, *text), 0.9) << text->toStdString();
    EXPECT_LT(text->indexOf("ordinateur"), text->indexOf("Open")) << text->toStdString();
}

// Cuts run between lines of text only, as near to equal parts as there is room.
TEST(TextBands, CutOnlyWhereNoTextIs) {
    QImage page(800, 600, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter p(&page);
    QFont f;
    f.setPixelSize(15);
    p.setFont(f);
    std::vector<QRect> lines;
    for (int y = 4; y + 18 < 600; y += 19) {  // 4 blank rows between lines of 15 rows
        lines.emplace_back(10, y, 780, 15);
        p.setClipRect(lines.back());
        p.drawText(lines.back(), Qt::AlignVCenter, QString("Tg").repeated(60));
    }
    p.end();
    for (int count : {2, 3, 4}) {
        const std::vector<QRect> bands = textBands(page, count);
        ASSERT_EQ(int(bands.size()), count);
        EXPECT_EQ(bands.front().top(), 0);
        EXPECT_EQ(bands.back().bottom(), 599);
        for (size_t i = 1; i < bands.size(); ++i) {
            const int cut = bands[i].top();
            EXPECT_EQ(cut, bands[i - 1].bottom() + 1);
            EXPECT_LE(std::abs(cut - int(i) * 600 / count), 19) << "near equal parts";
            for (const QRect& line : lines)
                EXPECT_FALSE(cut > line.top() && cut <= line.bottom()) << cut << " cuts a line";
        }
    }
    // Text in the top half only: the bands share the text, not the height.
    QImage halfEmpty = page.copy();
    QPainter(&halfEmpty).fillRect(0, 300, 800, 300, Qt::white);
    const std::vector<QRect> shared = textBands(halfEmpty, 2);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_LE(std::abs(shared[1].top() - 150), 19) << shared[1].top();
    // Noise everywhere, or too little height: one band.
    QImage noise(400, 400, QImage::Format_Grayscale8);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) noise.scanLine(y)[x] = uchar((x * 7919 + y * 104729) % 251);
    EXPECT_EQ(textBands(noise, 2), std::vector<QRect>{noise.rect()});
    EXPECT_EQ(textBands(page.copy(0, 0, 800, 100), 2), std::vector<QRect>{QRect(0, 0, 800, 100)});
}

TEST(TextRecognition, RedactedTextCannotBeRead) {
    const auto recognizer = platformTextRecognizer();
    ASSERT_NE(recognizer, nullptr);
    for (const QString* text : {&french, &english}) {
        const QImage hidden = mosaicOf(paragraph(*text), redactBlocks[0], 7);
        const auto found = recognizer->recognize(hidden, recognitionLanguages("en"));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(recall(*text, *found), 0.0) << found->toStdString();
    }
}

// The recogniser keeps its engines between calls: calls at the same time each get engines of their
// own, and a later call reads its own picture, not what an engine read before.
TEST(TextRecognition, CallsAtOnceAndAfterEachOtherReadTheirOwnPicture) {
    const auto recognizer = platformTextRecognizer();
    for (int round = 0; round < 2; ++round) {
        auto fr = std::async(std::launch::async, [&] {
            return recognizer->recognize(paragraph(french), recognitionLanguages("fr"));
        });
        auto en = std::async(std::launch::async, [&] {
            return recognizer->recognize(paragraph(english), recognitionLanguages("fr"));
        });
        const auto frText = fr.get(), enText = en.get();
        ASSERT_TRUE(frText && enText);
        EXPECT_GE(recall(french, *frText), 0.9) << frText->toStdString();
        EXPECT_GE(recall(english, *enText), 0.9) << enText->toStdString();
        EXPECT_FALSE(frText->contains("computer")) << frText->toStdString();
        EXPECT_FALSE(enText->contains("ordinateur")) << enText->toStdString();
    }
}

// The engine's OpenMP regions run on the calling thread: once the module with the engine is
// loaded, the runtime's entry points it calls are found first in the program itself, not in the
// runtime library, whose team set-up costs a third of the work.
TEST(TextRecognition, EnginesParallelRegionsRunInTheProgram) {
    ASSERT_TRUE(platformTextRecognizer()->recognize(paragraph(english), {"eng"}).has_value());
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&recall), &program), 0);
    for (const char* name : {"GOMP_parallel", "GOMP_parallel_sections", "GOMP_sections_next",
                             "GOMP_sections_end_nowait"}) {
        Dl_info info{};
        ASSERT_NE(dladdr(dlsym(RTLD_DEFAULT, name), &info), 0) << name;
        EXPECT_EQ(info.dli_fbase, program.dli_fbase) << name << " in " << info.dli_fname;
    }
}

// Without its module (missing, or not a library) the recogniser reads nothing and says it is not
// installed, and the toast says so; a module found later is used.
TEST(TextRecognition, MissingModuleIsSaidAndNothingBreaks) {
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath("velto_text_recognition.so");
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    for (const QString& path : {dir.filePath("absent.so"), notALibrary}) {
        const ModuleTextRecognizer recognizer(path);
        EXPECT_TRUE(recognizer.installed());
        EXPECT_EQ(recognizer.recognize(paragraph(english), {"eng"}), std::nullopt)
            << qPrintable(path);
        EXPECT_FALSE(recognizer.installed()) << qPrintable(path);
    }
    const ModuleTextRecognizer later(dir.filePath("later.so"));
    EXPECT_EQ(later.recognize(paragraph(english), {"eng"}), std::nullopt);
    ASSERT_TRUE(QFile::copy(
        QCoreApplication::applicationDirPath() + "/../lib/velto-capture/velto_text_recognition.so",
        dir.filePath("later.so")));
    const auto text = later.recognize(paragraph(english), {"eng"});
    ASSERT_TRUE(text.has_value());
    EXPECT_GE(recall(english, *text), 0.9) << text->toStdString();
    EXPECT_TRUE(later.installed());
    Settings::instance().update({.lang = "en"});
    EXPECT_EQ(textCopiedMessage(std::nullopt, false),
              "Text recognition unavailable: its module could not be loaded");
    Settings::instance().update({.lang = "fr"});
    EXPECT_EQ(textCopiedMessage(std::nullopt, false),
              QStringLiteral("Reconnaissance du texte indisponible : son module n'a pas pu être "
                             "chargé"));
}

TEST(TextRecognition, EmptyPictureHasNoText) {
    QImage blank(300, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(platformTextRecognizer()->recognize(blank, recognitionLanguages("fr")), QString());
}

TEST(TextRecognition, LanguagesPutTheInterfacesFirstAndMessagesCountCharacters) {
    EXPECT_EQ(recognitionLanguages("fr"), (QStringList{"fra", "eng"}));
    EXPECT_EQ(recognitionLanguages("en"), (QStringList{"eng", "fra"}));
    struct Case {
        std::optional<QString> text;
        const char* message;
    };
    const Case cases[] = {{std::nullopt, "Text recognition failed"},
                          {QString(), "No text found"},
                          {QStringLiteral("a"), "Text copied (1 character)"},
                          {QStringLiteral("Été 😀"), "Text copied (5 characters)"}};
    Settings::instance().update({.lang = "en"});
    for (const Case& c : cases) EXPECT_EQ(textCopiedMessage(c.text, true), c.message);
    Settings::instance().update({.lang = "fr"});
    EXPECT_EQ(textCopiedMessage(QStringLiteral("abc"), true),
              QStringLiteral("Texte copié (3 caractères)"));
    EXPECT_EQ(textCopiedMessage(QString(), true), QStringLiteral("Aucun texte trouvé"));
}

}  // namespace
}  // namespace velto::editor
