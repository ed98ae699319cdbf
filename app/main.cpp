#include "main.h"

#include "capture_app.h"
#include "native.h"
#include "services/library.h"
#include "settings.h"
#include "window_placement.h"

#include <QApplication>
#include <QLayout>
#include <QLocale>
#include <QWidget>

namespace velto {

QCoro::Task<> main(AppHost host) {
    // The channel lives as long as the process, like the objects it serves.
    static channel::MethodChannel channel(host.messenger, QString::fromLatin1(Native::channelName));
    Native::attach(&channel);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    Settings::instance().load();
    co_await Library::instance().init();

    prepareMainWindow(host.window);
    host.window.show();
    host.window.activateWindow();

    host.window.layout()->addWidget(new CaptureApp(&host.window));
    co_return;
}

}  // namespace velto
