#pragma once

#include <QWidget>

namespace velto::host {

// The one main window. It is created hidden; the app gives it its shape, shows it and mounts its
// root view into the layout. Closing it ends the process.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow();

    // Brings the window to the front for a second start of the program, restoring it if minimised.
    void bringToFront();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace velto::host
