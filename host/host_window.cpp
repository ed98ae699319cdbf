#include "host_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace velto::host {

HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("VELTO CAPTURE"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void HostWindow::bringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

}  // namespace velto::host
