#pragma once

#include "shell_open.h"

namespace velto {

// The Explorer forms: "explorer /select,<file>" shows a file in its folder; Explorer also opens a
// file or a page with its default application.
class WindowsShellOpen : public ShellOperations {
public:
    void showInFolder(const QString& file) const override;
    void open(const QString& path) const override;
    void openUrl(const QString& url) const override;
};

}  // namespace velto
