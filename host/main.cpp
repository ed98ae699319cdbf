// Entry of velto_capture: keeps one copy running, creates the main window and the channel, starts
// the platform and the app, and runs the event loop until the window is closed.
#include "main.h"
#include "command_line.h"
#include "create_platform.h"
#include "host_window.h"
#include "messenger.h"
#include "method_channel.h"
#include "native.h"
#include "native_bridge.h"
#include "platform_methods.h"
#include "single_instance.h"
#include "version_resource.h"

#include <QApplication>
#include <QCoroTask>
#include <QIcon>

#include <cstdio>

#ifdef _WIN32
#include "windows_entry.h"
#endif

namespace {

QCoro::Task<> startApp(velto::AppHost host) {
    try {
        co_await velto::main(host);
    } catch (const std::exception& e) {
        // Without a window the user could not even close the program: say why and stop.
        std::fprintf(stderr, "velto_capture: start-up failed: %s\n", e.what());
        QCoreApplication::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window, display connection or single-instance socket exists.
    if (const auto code = velto::host::handleCommandLine(argc, argv)) return *code;
#ifdef _WIN32
    if (!velto::host::win32::enterProcess(L"VELTO CAPTURE")) return 0;
#endif

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTO CAPTURE"));
    QApplication::setApplicationVersion(QStringLiteral(VELTO_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(false);
    // Task bars and docks match the window to the installed menu entry and show the logo.
    QGuiApplication::setDesktopFileName(QStringLiteral("fr.velto.capture"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/logo.png")));

    velto::host::SingleInstance single;
    if (!single.claim()) return 0;

    auto [appEnd, hostEnd] = velto::channel::Messenger::createPair();
    // The app's end of the channel; declared after the messengers so it goes before them.
    velto::channel::MethodChannel appChannel(*appEnd,
                                             QString::fromLatin1(velto::Native::channelName));
    velto::host::HostWindow window;
    auto bridge = std::make_unique<velto::host::NativeBridge>(*hostEnd);
    auto platform = velto::host::createPlatform(window);
    velto::host::addPlatformMethods(*bridge, *platform,
                                    [&window](bool inFlow) { window.setInFlow(inFlow); });

    QObject::connect(&single, &velto::host::SingleInstance::activationRequested, &window,
                     &velto::host::HostWindow::bringToFront);
    QObject::connect(&window, &velto::host::HostWindow::closed, &application, [&] {
        // The platform first: the sound recording completes its file before the process ends.
        platform.reset();
        bridge.reset();
        QCoreApplication::quit();
    });

    startApp({appChannel, window});
    return QApplication::exec();
}
