#pragma once

#include "shell_open.h"

namespace velto {

// The Explorer forms: "explorer /select,<file>" shows a file in its folder; Explorer also opens a
// file with its default application. Web addresses go to the default browser through
// "rundll32 url.dll,FileProtocolHandler".
class WindowsShellOpen : public ShellOperations {
public:
    void showInFolder(const QString& file) const override;
    void open(const QString& path) const override;
    void openUrl(const QString& url) const override;
};

}  // namespace velto
