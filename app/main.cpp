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
    Native::attach(&host.channel);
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
