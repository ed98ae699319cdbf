// The options answered before start-up: parsing, the texts in both languages, and the executable
// itself answering without a display.
#include "command_line.h"

#include "app/ui/ui_test_settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ParsesOptionsAndNamesTheOffendingArgument) {
    struct Case {
        QStringList args;
        Action action;
        QString bad;
    };
    const Case cases[] = {
        {{}, Action::run, {}},
        {{"picture.png"}, Action::run, {}},
        {{"--", "--bogus"}, Action::run, {}},  // after "--" everything is a file
        {{"--version"}, Action::version, {}},
        {{"--help"}, Action::help, {}},
        {{"-h"}, Action::help, {}},
        {{"--version", "--help"}, Action::help, {}},
        {{"--bogus"}, Action::badOption, "--bogus"},
        {{"--version", "-x"}, Action::badOption, "-x"},
        {{"--version=3"}, Action::badOption, "--version=3"},
        {{"picture.png", "--helpme"}, Action::badOption, "--helpme"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(QStringList{"velto_capture"} + c.args);
        EXPECT_EQ(line.action, c.action) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.badOption, c.bad) << c.args.join(' ').toStdString();
    }
}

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

TEST(CommandLine, AnswersInTheInterfaceLanguage) {
    Settings& settings = test::isolatedSettings();
    for (const char* lang : {"fr", "en"}) {
        settings.update({.lang = QString::fromLatin1(lang)});
        const bool fr = QLatin1String(lang) == QLatin1String("fr");

        const Answer help = answer({Action::help, {}});
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(
            help.out.startsWith(fr ? "Utilisation : velto_capture" : "Usage: velto_capture"))
            << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty());

        const Answer bad = answer({Action::badOption, "--bogus"});
        EXPECT_EQ(bad.code, 2);
        EXPECT_TRUE(bad.out.isEmpty());
        const QString first = bad.err.section('\n', 0, 0);
        EXPECT_EQ(first, fr ? "velto_capture : option inconnue ou mal écrite : --bogus"
                            : "velto_capture: unknown or malformed option: --bogus");
        EXPECT_EQ(bad.err.section('\n', 1), usageText()) << "one line, then the usage";
    }
    EXPECT_EQ(answer({Action::version, {}}).out, "velto_capture 1.0.2\n");
    EXPECT_EQ(answer({Action::run, {}}).code, std::nullopt);
}

// The executable answers from a terminal without a display, so nothing of the window side ran; the
// language comes from the settings file.
TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("VELTO CAPTURE"));
    QFile settings(data.filePath("VELTO CAPTURE/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"lang":"fr"})");
    settings.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("APPDATA", data.path());
    env.insert("LANG", "en_US.UTF-8");

    struct Case {
        QString arg;
        int code;
        QString out, errStart;
    };
    const Case cases[] = {
        {"--version", 0, "velto_capture 1.0.2\n", {}},
        {"--help", 0, "Utilisation : velto_capture", {}},
        {"--bogus", 2, {}, "velto_capture : option inconnue ou mal écrite : --bogus\nUtilisation"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(VELTO_CAPTURE_EXE, {c.arg});
        ASSERT_TRUE(p.waitForFinished(10000)) << c.arg.toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.arg.toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << c.arg.toStdString() << err.toStdString();
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
        EXPECT_TRUE(c.errStart.isEmpty() ? err.isEmpty() : err.startsWith(c.errStart))
            << err.toStdString();
    }
}

}  // namespace
}  // namespace velto::host
