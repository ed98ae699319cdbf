/*
 * Turns the program's arguments into either a request to run or an exit code to return at once.
 * Arguments are first gathered one by one into Options, where a malformed one is refused on the
 * spot, and are checked against each other only when all have been read. A refusal travels as a
 * CommandLine holding the problem and the arguments at fault, and becomes text only when it is
 * printed. In the final StartRequest, an empty exit code means that start-up goes on with the
 * request.
 */
#include "command_line.h"

#include "settings/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace velto::host {

namespace {

using Action = CommandLine::Action;
using Problem = CommandLine::Problem;
using Kind = LaunchRequest::Kind;

// What the options say, before they are checked against each other. The `…Arg` fields keep
// the arguments as typed, for the messages.
struct Options {
    bool help = false;
    bool version = false;
    // combine() takes a non-empty screenshotArg or recordArg as the sign that the option was
    // given.
    QString screenshotArg, recordArg, delayArg;
    // Stays empty for a plain --screenshot, which leaves the mode to the settings.
    std::optional<QString> mode;
    std::optional<int> delay;
    QStringList files;
};

// The argument at fault goes in bad; with names the other one when two clash.
CommandLine refuse(Problem problem, QString bad, QString with = {}) {
    return {Action::badOption, problem, std::move(bad), std::move(with), {}};
}

// The delay's value, given as "--delay=N" or as the next argument "--delay N".
std::optional<CommandLine> readDelay(const QString& arg, const std::optional<QString>& value,
                                     const QStringList& arguments, qsizetype& i, Options& o) {
    // Grows to hold both words when the value is a separate argument, so a refusal of "--delay 7"
    // quotes all of it.
    QString typed = arg;
    QString text;
    if (value) {
        text = *value;
    } else if (i + 1 < arguments.size()) {
        // Moves the caller's index too, or the parse loop would read the number again as a file.
        // Whatever comes next is taken as the value, so "--delay --record" is refused as one bad
        // value.
        text = arguments[++i];
        typed += QLatin1Char(' ') + text;
    } else {
        return refuse(Problem::badValue, arg);
    }
    // toInt() gives 0 on failure, and 0 is a delay the usage text allows, so only this flag tells
    // "--delay=0" from "--delay=abc".
    bool number = false;
    const int seconds = text.toInt(&number);
    if (!number || !isShotDelay(seconds)) return refuse(Problem::badValue, typed);
    o.delay = seconds;
    o.delayArg = typed;
    return std::nullopt;
}

// Reads the option at arguments[i] (and its value); the refusal when it is not one of ours.
std::optional<CommandLine> readOption(const QStringList& arguments, qsizetype& i, Options& o) {
    const QString& arg = arguments[i];
    // Splits at the first equals sign: "--delay=5" gives the name "--delay" and the value "5".
    // "--delay=" has an empty value, which is not the same as having none, so the next argument is
    // not consumed.
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? arg : arg.left(equals);
    const std::optional<QString> value =
        equals < 0 ? std::nullopt : std::optional<QString>(arg.mid(equals + 1));
    if (name == QLatin1String("--screenshot")) {
        if (value && !isShotModeName(*value)) return refuse(Problem::badValue, arg);
        o.screenshotArg = arg;
        // The last --screenshot wins entirely: "--screenshot=full --screenshot" ends with no mode.
        o.mode = value;
        return std::nullopt;
    }
    if (name == QLatin1String("--delay")) return readDelay(arg, value, arguments, i, o);
    // The options below take no value, so "--record=x" is refused whole.
    if (value) return refuse(Problem::unknownOption, arg);
    if (name == QLatin1String("--help") || name == QLatin1String("-h"))
        o.help = true;
    else if (name == QLatin1String("--version"))
        o.version = true;
    else if (name == QLatin1String("--record"))
        o.recordArg = arg;
    else
        return refuse(Problem::unknownOption, arg);
    return std::nullopt;
}

// A file as the running copy needs it: absolute, since that copy has a folder of its own. A
// file manager may hand over a local address instead of a path.
QString absoluteFile(const QString& argument) {
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"))) {
        const QUrl url(argument);
        if (url.isLocalFile()) path = url.toLocalFile();
    }
    return QFileInfo(path).absoluteFilePath();
}

// Checks the options against each other and makes the request.
CommandLine combine(const Options& o) {
    // Help, then version, win over any clash between options, so "--help --screenshot --record"
    // shows the help. A malformed option never gets this far, since parsing has already refused
    // it.
    if (o.help) return {Action::help, {}, {}, {}, {}};
    if (o.version) return {Action::version, {}, {}, {}, {}};
    const bool screenshot = !o.screenshotArg.isEmpty();
    const bool record = !o.recordArg.isEmpty();
    if (screenshot && record) return refuse(Problem::together, o.screenshotArg, o.recordArg);
    if (!o.files.isEmpty() && (screenshot || record))
        return refuse(Problem::together, screenshot ? o.screenshotArg : o.recordArg,
                      o.files.first());
    // Also catches a delay given with --record or with a file, as neither sets screenshotArg.
    if (o.delay && !screenshot) return refuse(Problem::delayAlone, o.delayArg);
    // The second file is the one at fault; problemText() swaps the two back into the order they
    // were typed.
    if (o.files.size() > 1) return refuse(Problem::severalFiles, o.files[1], o.files[0]);

    // With no option and no file, the request keeps its defaults.
    CommandLine line;
    if (screenshot)
        line.request = {Kind::screenshot, o.mode, o.delay, {}};
    else if (record)
        line.request = {Kind::record, {}, {}, {}};
    else if (!o.files.isEmpty())
        line.request = {Kind::open, {}, {}, absoluteFile(o.files.first())};
    // Said here, where the user typed it, rather than as a toast in a window they may not see.
    if (line.request.kind == Kind::open && !QFileInfo(line.request.file).isFile())
        return refuse(Problem::noSuchFile, o.files.first());
    return line;
}

QString problemText(const CommandLine& line) {
    switch (line.problem) {
        case Problem::unknownOption:
            return velto::tr("velto_capture : option inconnue ou mal écrite : %1",
                             "velto_capture: unknown or malformed option: %1")
                .arg(line.badOption);
        case Problem::badValue:
            return velto::tr("velto_capture : valeur invalide : %1",
                             "velto_capture: invalid value: %1")
                .arg(line.badOption);
        case Problem::together:
            // Both values go into one arg() call, which replaces them in a single pass. Chained
            // calls would misread a file name that itself contains "%2".
            return velto::tr("velto_capture : %1 et %2 ne peuvent pas aller ensemble",
                             "velto_capture: %1 and %2 cannot be used together")
                .arg(line.badOption, line.with);
        case Problem::delayAlone:
            return velto::tr("velto_capture : %1 ne va qu'avec --screenshot",
                             "velto_capture: %1 only goes with --screenshot")
                .arg(line.badOption);
        case Problem::severalFiles:
            return velto::tr("velto_capture : un seul fichier à la fois (%1, %2)",
                             "velto_capture: one file at a time (%1, %2)")
                .arg(line.with, line.badOption);
        case Problem::noSuchFile:
            return velto::tr("velto_capture : fichier introuvable : %1",
                             "velto_capture: no such file: %1")
                .arg(line.badOption);
    }
    return {};
}

}  // namespace

// Expects the program name at index 0 and skips it. The first refusal ends the parse, so later
// arguments are not looked at.
CommandLine parseCommandLine(const QStringList& arguments) {
    Options options;
    bool filesOnly = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.isEmpty()) continue;
        // A lone "-" counts as a file name, and so does everything after "--": "-- --record" opens
        // a file called "--record".
        if (filesOnly || arg.size() == 1 || !arg.startsWith(QLatin1Char('-'))) {
            options.files << arg;
        } else if (arg == QLatin1String("--")) {
            filesOnly = true;  // a file whose name begins with a dash
        } else if (auto refused = readOption(arguments, i, options)) {
            return *refused;
        }
    }
    return combine(options);
}

// The modes and delays are written out by hand in both languages, so they must be kept in step
// with isShotModeName() and isShotDelay().
QString usageText() {
    return velto::tr(
        "Utilisation : velto_capture [option...] [fichier]\n"
        "Captures d'écran et enregistrements de l'écran, avec un éditeur d'annotations.\n"
        "Si le programme tourne déjà, la demande est confiée à la copie en cours.\n"
        "\n"
        "Options :\n"
        "  --screenshot[=MODE]  Prend une capture d'écran ; MODE (pour cette capture\n"
        "                       seulement) : rect (une zone), window (une fenêtre),\n"
        "                       full (tout l'écran sous le pointeur) ou last (la\n"
        "                       dernière zone prise sur cet écran, sans sélection) ;\n"
        "                       sinon celui des réglages\n"
        "  --delay=SECONDES     Attend 0, 3, 5 ou 10 secondes avant la capture\n"
        "                       (avec --screenshot) ; sinon le délai des réglages\n"
        "  --record             Démarre un enregistrement, ou arrête celui en cours\n"
        "  fichier              Ouvre cette image PNG ou JPEG dans l'éditeur\n"
        "  -h, --help           Affiche cette aide et quitte\n"
        "  --version            Affiche la version et quitte\n",
        "Usage: velto_capture [option...] [file]\n"
        "Screenshots and screen recordings, with an annotation editor.\n"
        "When the program is already running, the request goes to the running copy.\n"
        "\n"
        "Options:\n"
        "  --screenshot[=MODE]  Take a screenshot; MODE (for this capture only): rect\n"
        "                       (an area), window (a window), full (the whole monitor\n"
        "                       under the pointer) or last (the area last taken on that\n"
        "                       monitor, without selecting); otherwise the settings' one\n"
        "  --delay=SECONDS      Wait 0, 3, 5 or 10 seconds before the capture\n"
        "                       (with --screenshot); otherwise the settings' delay\n"
        "  --record             Start a recording, or stop the one under way\n"
        "  file                 Open this PNG or JPEG picture in the editor\n"
        "  -h, --help           Show this help and exit\n"
        "  --version            Show the version and exit\n");
}

QString startFailureLine(const QString& reason) {
    // Folds line breaks and runs of spaces into single spaces, so the message stays on one line. A
    // reason made only of whitespace becomes empty and is reported as unknown.
    const QString folded = reason.simplified();
    return velto::tr("velto_capture : échec du démarrage : %1\n",
                     "velto_capture: start-up failed: %1\n")
        .arg(folded.isEmpty() ? velto::tr("erreur inconnue", "unknown error") : folded);
}

// Gives the exit code, or nullopt when the program should go on running. Requested text goes to
// out with code 0; a refusal goes to err with code 2, followed by the usage.
std::optional<int> answerCommandLine(const CommandLine& line, QTextStream& out, QTextStream& err) {
    switch (line.action) {
        case Action::run:
            return std::nullopt;
        case Action::version:
            out << "velto_capture " << VELTO_VERSION << '\n';
            return 0;
        case Action::help:
            out << usageText();
            return 0;
        case Action::badOption:
            err << problemText(line) << '\n' << usageText();
            return 2;
    }
    return std::nullopt;
}

StartRequest handleCommandLine(int argc, char** argv, std::optional<QStringList> arguments) {
    // A list passed in replaces argv for parsing, and must also begin with the program name.
    if (!arguments) {
        arguments.emplace();
        for (int i = 0; i < argc; ++i) *arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine line = parseCommandLine(*arguments);
    // Returns before the core application below is made, because a process can have only one
    // application object at a time and a normal run needs its own.
    if (line.action == Action::run) return {std::nullopt, line.request};

    // A core application only: it needs no display, so this works from any terminal.
    QCoreApplication core(argc, argv);
    Settings::instance().load();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The streams write out what they still hold when they are destroyed on return.
    return {answerCommandLine(line, out, err), {}};
}

}  // namespace velto::host
