/*
 * Remembers a request to come to the front while the window can't honour it, as one flag however
 * many arrive. setInFlow acts on the flag when a flow ends, and the first show clears it.
 */
#include "host_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <utility>

namespace velto::host {

HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("VELTO CAPTURE"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void HostWindow::bringToFront() {
    if (!shownOnce_ || inFlow_) {
        frontWanted_ = true;
        return;
    }
    frontNow();
}

void HostWindow::setInFlow(bool inFlow) {
    inFlow_ = inFlow;
    // Before the first show the flag is left set, because the exchange runs only when both earlier
    // tests hold.
    if (!inFlow_ && shownOnce_ && std::exchange(frontWanted_, false)) frontNow();
}

void HostWindow::frontNow() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// The app's first show already puts the window in front.
void HostWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!std::exchange(shownOnce_, true)) frontWanted_ = false;
}

void HostWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

}  // namespace velto::host
