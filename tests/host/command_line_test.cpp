// The options answered before start-up: parsing, the texts in both languages, and the executable
// itself answering without a display.
#include "command_line.h"

#include "app/ui/ui_test_settings.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

using Action = CommandLine::Action;
using Problem = CommandLine::Problem;
using Kind = LaunchRequest::Kind;

QString here(const QString& file) {
    return QDir::current().absoluteFilePath(file);
}

TEST(CommandLine, ParsesRequestsAndNamesWhatIsWrong) {
    // Pictures to open, one named relative to the current folder.
    QTemporaryDir folder;
    // The current folder belongs to the whole process, so it has to be put back even when an
    // ASSERT leaves the test early. Locals are destroyed in reverse order, so the guard leaves the
    // temporary folder before that folder is deleted.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    // The files must exist, because a missing one is refused as noSuchFile. The one called
    // "--bogus" shows that only a preceding "--" turns such an argument into a file: without it,
    // the same text is an unknown option although the file is there.
    for (const char* name : {"picture.png", "a b.jpg", "été.png", "--bogus"})
        EXPECT_TRUE(QFile(folder.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly));
    // Exists and has a picture's extension, yet must be refused like a missing file.
    ASSERT_TRUE(QDir().mkdir("folder.png"));
    // Fully encoded, the accented name travels as %C3%A9, so the expected path is met only if the
    // parser decodes the URL.
    const QString url =
        QUrl::fromLocalFile(folder.filePath("été.png")).toString(QUrl::FullyEncoded);

    // The last three fields count only for a badOption case; bad is the argument complained about,
    // with the one it clashes with.
    struct Case {
        QStringList args;
        Action action;
        LaunchRequest request = {};
        Problem problem = Problem::unknownOption;
        QString bad = {}, with = {};
    };
    // These rows also fix the precedence. A later --screenshot replaces an earlier one, mode
    // included, so "rect" followed by a bare option leaves no mode. Help wins over version and
    // over the clash of --record with --screenshot, but an unknown option is refused even beside
    // --version. A value given as a separate argument is reported joined by a space, as in
    // "--delay x".
    const Case cases[] = {
        {{}, Action::run},
        {{"--screenshot"}, Action::run, {Kind::screenshot, {}, {}, {}}},
        {{"--screenshot=window", "--delay=10"}, Action::run, {Kind::screenshot, "window", 10, {}}},
        {{"--delay", "3", "--screenshot=full"}, Action::run, {Kind::screenshot, "full", 3, {}}},
        {{"--screenshot=last"}, Action::run, {Kind::screenshot, "last", {}, {}}},
        {{"--screenshot=rect", "--screenshot"}, Action::run, {Kind::screenshot, {}, {}, {}}},
        {{"--record"}, Action::run, {Kind::record, {}, {}, {}}},
        {{"picture.png"}, Action::run, {Kind::open, {}, {}, here("picture.png")}},
        {{folder.filePath("a b.jpg")},
         Action::run,
         {Kind::open, {}, {}, folder.filePath("a b.jpg")}},
        {{url}, Action::run, {Kind::open, {}, {}, folder.filePath("été.png")}},
        {{"--", "--bogus"}, Action::run, {Kind::open, {}, {}, here("--bogus")}},
        {{"--version"}, Action::version},
        {{"-h"}, Action::help},
        {{"--version", "--help", "--record", "--screenshot"}, Action::help},
        {{"--bogus"}, Action::badOption, {}, Problem::unknownOption, "--bogus"},
        {{"--version", "-x"}, Action::badOption, {}, Problem::unknownOption, "-x"},
        {{"--version=3"}, Action::badOption, {}, Problem::unknownOption, "--version=3"},
        {{"--record=now"}, Action::badOption, {}, Problem::unknownOption, "--record=now"},
        {{"picture.png", "--helpme"}, Action::badOption, {}, Problem::unknownOption, "--helpme"},
        {{"--screenshot=area"}, Action::badOption, {}, Problem::badValue, "--screenshot=area"},
        {{"--screenshot="}, Action::badOption, {}, Problem::badValue, "--screenshot="},
        {{"--screenshot", "--delay=7"}, Action::badOption, {}, Problem::badValue, "--delay=7"},
        {{"--screenshot", "--delay", "x"}, Action::badOption, {}, Problem::badValue, "--delay x"},
        {{"--screenshot", "--delay"}, Action::badOption, {}, Problem::badValue, "--delay"},
        {{"--record", "--screenshot"},
         Action::badOption,
         {},
         Problem::together,
         "--screenshot",
         "--record"},
        {{"--record", "a.png"}, Action::badOption, {}, Problem::together, "--record", "a.png"},
        {{"--delay=3"}, Action::badOption, {}, Problem::delayAlone, "--delay=3"},
        {{"a.png", "b.png"}, Action::badOption, {}, Problem::severalFiles, "b.png", "a.png"},
        {{"missing.png"}, Action::badOption, {}, Problem::noSuchFile, "missing.png"},
        {{"folder.png"}, Action::badOption, {}, Problem::noSuchFile, "folder.png"},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.join(' ').toStdString();
        // The parser expects the program's name as the first argument, so the empty case still
        // passes a list of one.
        const CommandLine line = parseCommandLine(QStringList{"velto_capture"} + c.args);
        EXPECT_EQ(line.action, c.action) << name;
        // Checked for refused lines too, where the expected request is the default one:
        // "--screenshot --delay=7" must not leave a half-filled screenshot request behind.
        EXPECT_EQ(line.request, c.request) << name;
        if (c.action != Action::badOption) continue;
        EXPECT_EQ(line.problem, c.problem) << name;
        EXPECT_EQ(line.badOption, c.bad) << name;
        EXPECT_EQ(line.with, c.with) << name;
    }
}

// What a command line leads to: the exit code and what went to each stream. An empty code means
// that there was nothing to answer and the start goes on.
struct Answer {
    std::optional<int> code;
    QString out, err;
};

Answer answer(const CommandLine& line) {
    Answer a;
    QTextStream out(&a.out), err(&a.err);
    a.code = answerCommandLine(line, out, err);
    return a;
}

// Builds a refusal by hand instead of parsing one, so the texts are tested independently of the
// parser and need no files on disk.
CommandLine refused(Problem problem, QString bad, QString with = {}) {
    return {Action::badOption, problem, std::move(bad), std::move(with), {}};
}

TEST(CommandLine, AnswersInTheInterfaceLanguage) {
    Settings& settings = test::isolatedSettings();
    struct Case {
        CommandLine line;
        const char *fr, *en;
    };
    const Case problems[] = {
        {refused(Problem::unknownOption, "--bogus"),
         "velto_capture : option inconnue ou mal écrite : --bogus",
         "velto_capture: unknown or malformed option: --bogus"},
        {refused(Problem::badValue, "--delay=7"), "velto_capture : valeur invalide : --delay=7",
         "velto_capture: invalid value: --delay=7"},
        {refused(Problem::together, "--screenshot", "--record"),
         "velto_capture : --screenshot et --record ne peuvent pas aller ensemble",
         "velto_capture: --screenshot and --record cannot be used together"},
        {refused(Problem::delayAlone, "--delay=3"),
         "velto_capture : --delay=3 ne va qu'avec --screenshot",
         "velto_capture: --delay=3 only goes with --screenshot"},
        {refused(Problem::severalFiles, "b.png", "a.png"),
         "velto_capture : un seul fichier à la fois (a.png, b.png)",
         "velto_capture: one file at a time (a.png, b.png)"},
        {refused(Problem::noSuchFile, "a.png"), "velto_capture : fichier introuvable : a.png",
         "velto_capture: no such file: a.png"},
    };
    for (const char* lang : {"fr", "en"}) {
        // Both languages run in one process on the same settings object, so a text kept from the
        // first round would fail in the second.
        settings.update({.lang = QString::fromLatin1(lang)});
        const bool fr = QLatin1String(lang) == QLatin1String("fr");

        const Answer help = answer({Action::help, {}, {}, {}, {}});
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(
            help.out.startsWith(fr ? "Utilisation : velto_capture" : "Usage: velto_capture"))
            << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty());

        // A refusal exits with 2 and writes to the error stream alone, while help exits with 0 and
        // uses the output stream, so a script can tell them apart and never reads a complaint as
        // output.
        for (const Case& c : problems) {
            const Answer bad = answer(c.line);
            EXPECT_EQ(bad.code, 2);
            EXPECT_TRUE(bad.out.isEmpty());
            EXPECT_EQ(bad.err.section('\n', 0, 0), QString::fromUtf8(fr ? c.fr : c.en));
            // Takes everything after the first line break, so a missing or additional blank line
            // between the message and the usage fails too.
            EXPECT_EQ(bad.err.section('\n', 1), usageText()) << "one line, then the usage";
        }
    }
    EXPECT_EQ(answer({Action::version, {}, {}, {}, {}}).out, "velto_capture 1.0.2\n");
    EXPECT_EQ(answer({}).code, std::nullopt);
}

// A start that fails (the capture library cannot be listed, the hotkeys cannot be registered)
// says why in exactly one line, in the interface language, whatever line breaks the reason holds.
TEST(CommandLine, AFailedStartIsOneLine) {
    Settings& settings = test::isolatedSettings();
    struct Case {
        const char* reason;
        const char* fr;
        const char* en;
    };
    // In the second reason, the space before the line feed, the line feed itself and the CR LF
    // pair each have to end up as part of a single space, and the final line break must vanish. An
    // empty reason still has to give a complete sentence.
    const Case cases[] = {
        {"Exists failed: /home/u/Pictures (Permission denied)",
         "velto_capture : échec du démarrage : Exists failed: /home/u/Pictures (Permission denied)",
         "velto_capture: start-up failed: Exists failed: /home/u/Pictures (Permission denied)"},
        {"hotkeys failed: grab \nthe X server\r\nrefused\n",
         "velto_capture : échec du démarrage : hotkeys failed: grab the X server refused",
         "velto_capture: start-up failed: hotkeys failed: grab the X server refused"},
        {"", "velto_capture : échec du démarrage : erreur inconnue",
         "velto_capture: start-up failed: unknown error"},
    };
    for (const char* lang : {"fr", "en"}) {
        settings.update({.lang = QString::fromLatin1(lang)});
        for (const Case& c : cases) {
            const QString line = startFailureLine(QString::fromUtf8(c.reason));
            const char* expected = QLatin1String(lang) == QLatin1String("fr") ? c.fr : c.en;
            // Comparing the whole text, with its one final line feed, also rules out a second
            // line.
            EXPECT_EQ(line, QString::fromUtf8(expected) + u'\n');
        }
    }
}

// The executable answers from a terminal without a display, so nothing of the window side ran; the
// language comes from the settings file.
TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("VELTO CAPTURE"));
    QFile settings(data.filePath("VELTO CAPTURE/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"lang":"fr"})");
    // Closing flushes the buffered text to disk; the child process could otherwise read an empty
    // file.
    settings.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // With the xcb platform forced and no display to connect to, creating a Qt GUI application
    // would abort the process. A normal exit therefore shows that the answer came before that
    // point.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("APPDATA", data.path());
    // An English system language makes sure that the French answers can only come from the
    // settings file.
    env.insert("LANG", "en_US.UTF-8");

    struct Case {
        QString arg;
        int code;
        QString out, errStart;
    };
    // A delay of 7 is refused for its value although --screenshot is missing as well, whereas the
    // permitted "--delay=3" in the parsing test is refused for standing alone: the value is judged
    // first.
    const Case cases[] = {
        {"--version", 0, "velto_capture 1.0.2\n", {}},
        {"--help", 0, "Utilisation : velto_capture", {}},
        {"--bogus", 2, {}, "velto_capture : option inconnue ou mal écrite : --bogus\nUtilisation"},
        {"--delay=7", 2, {}, "velto_capture : valeur invalide : --delay=7\nUtilisation"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(VELTO_CAPTURE_EXE, {c.arg});
        // A program that went on to start up instead of answering would not end by itself, so the
        // wait is limited to ten seconds.
        ASSERT_TRUE(p.waitForFinished(10000)) << c.arg.toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Checked beside the exit code because that code means nothing after a crash.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.arg.toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << c.arg.toStdString() << err.toStdString();
        // An empty expectation demands an empty stream. It needs its own branch, since every text
        // starts with the empty string.
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
        EXPECT_TRUE(c.errStart.isEmpty() ? err.isEmpty() : err.startsWith(c.errStart))
            << err.toStdString();
    }
}

}  // namespace
}  // namespace velto::host
