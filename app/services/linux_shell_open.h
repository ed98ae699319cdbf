#pragma once

#include "shell_open.h"

namespace velto {

// The freedesktop forms: FileManager1.ShowItems on the session bus, falling back to opening the
// folder with xdg-open when no file manager answers; xdg-open for files and pages.
class LinuxShellOpen : public ShellOperations {
public:
    void showInFolder(const QString& file) const override;
    void open(const QString& path) const override;
    void openUrl(const QString& url) const override;
};

}  // namespace velto
