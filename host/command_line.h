#pragma once

#include "launch_request.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace velto::host {

// What the command line asks before anything else starts.
struct CommandLine {
    enum class Action { run, version, help, badOption };
    // Why a command line is refused, for Action::badOption.
    enum class Problem {
        unknownOption,  // an option we do not have, or a value given to one that takes none
        badValue,       // a value the option does not take, or none where one is needed
        together,       // two requests at once: what and with say which
        delayAlone,     // --delay without --screenshot
        severalFiles,   // with: the second file
        noSuchFile,     // the file to open is not there (or is no file)
    };

    Action action = Action::run;
    Problem problem = Problem::unknownOption;
    QString badOption;  // the offending argument as typed
    QString with;       // the other argument of a problem, if any
    // For Action::run: what this start asks of the running copy (or of itself when it is the
    // first). A file is made absolute against the current folder.
    LaunchRequest request;
};

// Reads the arguments (the program name first).
CommandLine parseCommandLine(const QStringList& arguments);

// The usage text in the interface language, ending with a line break.
QString usageText();

// Prints what the command line asks for and returns the exit code when the program stops there:
// 0 after the version or the help, 2 after a bad option (one line and the usage on err).
std::optional<int> answerCommandLine(const CommandLine& line, QTextStream& out, QTextStream& err);

// What a start that failed prints on the error output: one line naming the reason, whose own line
// breaks are folded, so that it reads as one message in a terminal or a log.
QString startFailureLine(const QString& reason);

// What main() does with its arguments: the exit code when the program must not start, answered
// in the settings' language without opening any window or connection to the display; otherwise
// the request this start carries.
struct StartRequest {
    std::optional<int> exitCode;
    LaunchRequest request;
};
// The arguments are read from argv, or from arguments when given (Windows reads them from its wide
// command line: argv there loses what the ANSI code page cannot hold).
StartRequest handleCommandLine(int argc, char** argv, std::optional<QStringList> arguments = {});

}  // namespace velto::host
