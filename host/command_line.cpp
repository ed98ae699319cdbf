#include "command_line.h"

#include "settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace velto::host {

namespace {

const QCommandLineOption versionOption{QStringLiteral("version")};
const QCommandLineOption helpOption{{QStringLiteral("h"), QStringLiteral("help")}};

// The argument that made the parser fail, as the user typed it: Qt names options without their
// dashes and without the value that was given to an option taking none.
QString offendingArgument(const QStringList& arguments) {
    static const QStringList known{QStringLiteral("--version"), QStringLiteral("--help"),
                                   QStringLiteral("-h")};
    for (const QString& a : arguments.mid(1)) {
        if (a == QLatin1String("--")) break;
        if (a.size() > 1 && a.startsWith(QLatin1Char('-')) && !known.contains(a)) return a;
    }
    return {};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOption(versionOption);
    parser.addOption(helpOption);
    if (!parser.parse(arguments))
        return {CommandLine::Action::badOption, offendingArgument(arguments)};
    if (parser.isSet(helpOption)) return {CommandLine::Action::help, {}};
    if (parser.isSet(versionOption)) return {CommandLine::Action::version, {}};
    return {};
}

QString usageText() {
    return velto::tr(
        "Utilisation : velto_capture [option]\n"
        "Captures d'écran et enregistrements de l'écran, avec un éditeur d'annotations.\n"
        "\n"
        "Options :\n"
        "  -h, --help   Affiche cette aide et quitte\n"
        "  --version    Affiche la version et quitte\n",
        "Usage: velto_capture [option]\n"
        "Screenshots and screen recordings, with an annotation editor.\n"
        "\n"
        "Options:\n"
        "  -h, --help   Show this help and exit\n"
        "  --version    Show the version and exit\n");
}

std::optional<int> answerCommandLine(const CommandLine& line, QTextStream& out, QTextStream& err) {
    switch (line.action) {
        case CommandLine::Action::run:
            return std::nullopt;
        case CommandLine::Action::version:
            out << "velto_capture " << VELTO_VERSION << '\n';
            return 0;
        case CommandLine::Action::help:
            out << usageText();
            return 0;
        case CommandLine::Action::badOption:
            err << velto::tr("velto_capture : option inconnue ou mal écrite : %1",
                             "velto_capture: unknown or malformed option: %1")
                       .arg(line.badOption)
                << '\n'
                << usageText();
            return 2;
    }
    return std::nullopt;
}

std::optional<int> handleCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::run) return std::nullopt;

    // A core application only: it needs no display, so this works from any terminal.
    QCoreApplication core(argc, argv);
    Settings::instance().load();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return answerCommandLine(line, out, err);
}

}  // namespace velto::host
