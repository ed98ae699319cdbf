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
    // Not before the app first shows the window, nor while a capture flow has it hidden or
    // covering: then once that is over.
    void bringToFront();
    // A capture flow hides or reshapes the window from now on (true) or is over (false).
    void setInFlow(bool inFlow);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void frontNow();

    bool shownOnce_ = false;
    bool inFlow_ = false;
    bool frontWanted_ = false;
};

}  // namespace velto::host
