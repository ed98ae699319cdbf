#include "main.h"

#include "capture_app.h"
#include "flows/capture_controller.h"
#include "flows/detached_flow.h"
#include "flows/hotkey_table.h"
#include "flows/idle_heap_return.h"
#include "flows/window_placement.h"
#include "native.h"
#include "services/library.h"
#include "settings/settings.h"

#include <QApplication>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QWidget>

namespace velto {
namespace {

// Lives as long as the window; none before start-up has made it.
QPointer<CaptureController> theController;

}  // namespace

QCoro::Task<> runApp(AppHost host) {
    Native::attach(&host.channel);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    Settings::instance().load();
    co_await Library::instance().init();
    // Lives as long as the window; a hotkey press reaches it from here on.
    auto* controller = new CaptureController({}, &host.window);
    theController = controller;
    new IdleHeapReturn(*controller);
    runDetached(controller->recoverRecording(), "recovering an interrupted recording");
    const std::vector<int> hotkeys = hotkeyTable();
    // A hotkey another program holds simply never fires: the answer is not used.
    QCoro::Task<std::vector<bool>> registering = Native::hotkeys(hotkeys);
    co_await registering;

    prepareMainWindow(host.window);
    host.window.show();
    host.window.activateWindow();

    host.window.layout()->addWidget(new CaptureApp(*controller, &host.window));
    co_return;
}

QCoro::Task<> finishBeforeExit() {
    if (QPointer<CaptureController> controller = theController) co_await controller->endForExit();
    Settings::instance().flush();
}

}  // namespace velto
