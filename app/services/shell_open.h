#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QUrl;

namespace velto {

// Starts a program with an argument list, detached and without a shell; false when it could not
// start. Nobody waits for the program or looks at its result.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;

// Replaces how programs are started (tests record the calls); returns the previous launcher.
ProgramLauncher setProgramLauncher(ProgramLauncher launcher);
// Starts a program through the current launcher.
bool launchProgram(const QString& program, const QStringList& arguments);

// The desktop's ways to show and open things; one form per platform. Paths are absolute.
class ShellOperations {
public:
    virtual ~ShellOperations() = default;

    // The file's folder in the file manager, with the file selected.
    virtual void showInFolder(const QString& file) const = 0;
    // A file in its default application, or a folder in the file manager.
    virtual void open(const QString& path) const = 0;
    virtual void openUrl(const QString& url) const = 0;
};

// The form of the platform this program was built for.
std::shared_ptr<const ShellOperations> platformShell();

// Opens the file's folder in the file manager with the file selected.
void showInFolder(const QString& path);

// Opens a file in its default application, or a folder in the file manager.
void shellOpen(const QString& path);

// Opens an https address in the default browser; any other scheme is ignored.
void openUrl(const QUrl& url);

// Opens the Store's web page of the product with that id in the browser.
void openStorePage(const QString& id);

}  // namespace velto
