#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace velto {

// Starts a program with an argument list, detached and without a shell; false when it could not
// start. Nobody waits for the program or looks at its result.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;

// Replaces how programs are started (tests record the calls); returns the previous launcher.
ProgramLauncher setProgramLauncher(ProgramLauncher launcher);

// Starts program detached with exactly these arguments, through the launcher; false when it
// could not start.
bool startProgram(const QString& program, const QStringList& arguments);

// Opens the file's folder in the file manager with the file selected (FileManager1.ShowItems on
// the session bus); when no file manager answers, opens the folder with xdg-open instead.
void showInFolder(const QString& path);

// Opens a file in its default application, or a folder in the file manager (xdg-open).
void shellOpen(const QString& path);

// Opens an https address in the default browser (xdg-open); any other scheme is ignored.
void openUrl(const QUrl& url);

// Opens the Store's web page of the product with that id in the browser (xdg-open).
void openStorePage(const QString& id);

}  // namespace velto
