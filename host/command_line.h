#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace velto::host {

// What the command line asks before anything else starts.
struct CommandLine {
    enum class Action { run, version, help, badOption };
    Action action = Action::run;
    QString badOption;  // the offending option as typed, for Action::badOption
};

// Reads the arguments (the program name first). Arguments that are not options are left to the
// running program.
CommandLine parseCommandLine(const QStringList& arguments);

// The usage text in the interface language, ending with a line break.
QString usageText();

// Prints what the command line asks for and returns the exit code when the program stops there:
// 0 after the version or the help, 2 after a bad option (message and usage on err).
std::optional<int> answerCommandLine(const CommandLine& line, QTextStream& out, QTextStream& err);

// The whole check for main(): parses argv and, when the program must not start, answers in the
// settings' language without opening any window or connection to the display.
std::optional<int> handleCommandLine(int argc, char** argv);

}  // namespace velto::host
