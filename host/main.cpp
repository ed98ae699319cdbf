// Entry of velto_capture: keeps one copy running, creates the main window and the channel, starts
// the platform and the app, and runs the event loop until the window is closed.
#include "main.h"
#include "command_line.h"
#include "completion.h"
#include "create_platform.h"
#include "exit_signals.h"
#include "host_window.h"
#include "launch_queue.h"
#include "messenger.h"
#include "method_channel.h"
#include "native.h"
#include "native_bridge.h"
#include "platform_methods.h"
#include "services/version_document_child.h"
#include "single_instance.h"
#include "version_resource.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#ifdef _WIN32
#include "windows_entry.h"
#endif

namespace {

// The fonts shipped in the program folder (the Windows one: the system may lack them). Where the
// system has no Segoe UI, the interface font of Windows (Wine has none), the shipped Noto Sans
// becomes the program's font: the toolkit's fallback for a missing face is a serif one.
void loadShippedFonts() {
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    QStringList shipped;
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
        if (id >= 0) shipped << QFontDatabase::applicationFontFamilies(id);
    }
    const QString noto = QStringLiteral("Noto Sans");
    if (!shipped.contains(noto) || QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))) return;
    QFont font = QApplication::font();
    font.setFamilies({noto});
    QApplication::setFont(font);
}

QCoro::Task<> startApp(velto::AppHost host, std::function<void()> started) {
    try {
        co_await velto::runApp(host);
        started();
    } catch (const std::exception& e) {
        // Without a window the user could not even close the program: say why and stop.
        // Written as the command line's answers are; the reasons are built as UTF-8.
        QTextStream(stderr) << velto::host::startFailureLine(QString::fromUtf8(e.what()));
        QCoreApplication::exit(1);
    }
}

// Closing the window and the signals that ask the program to end both come here, once: what the
// app has under way is finished while the channel still answers, the clipboard goes to a
// clipboard manager, then the platform (whose sound recording completes its file) and the loop end.
QCoro::Task<> endProgram(std::unique_ptr<velto::host::Platform>& platform,
                         std::unique_ptr<velto::host::NativeBridge>& bridge) {
    try {
        co_await velto::finishBeforeExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velto_capture: ending: %s\n", e.what());
    }
    velto::host::Completion<void> handedOver;
    platform->handOverClipboard(handedOver.callback());
    const QFuture<void> handOver = handedOver.finished();
    co_await handOver;
    platform.reset();
    bridge.reset();
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<QStringList> arguments;
#ifdef _WIN32
    arguments.emplace();
    for (const std::string& a : velto::host::win32::programArguments())
        *arguments << QString::fromStdString(a);
#endif
    // A short-lived copy that downloads the version document for the running one: its output is
    // the pipe its parent gave it, never a console.
    if (const std::optional<int> fetched = velto::runVersionDocumentChild(argc, argv, arguments))
        return *fetched;
#ifdef _WIN32
    // The answers to --help, --version and a bad option need the console first.
    velto::host::win32::prepareConsole();
#endif
    // Answered before any window, display connection or single-instance socket exists.
    const velto::host::StartRequest start = velto::host::handleCommandLine(argc, argv, arguments);
    if (start.exitCode) return *start.exitCode;
#ifdef _WIN32
    // Every later start, a plain one too, goes on to the running copy's socket below, like on
    // Linux, so the window is not shown in the middle of a capture.
    velto::host::win32::enterProcess();
#endif

    velto::host::preparePlatform();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTO CAPTURE"));
    QApplication::setApplicationVersion(QStringLiteral(VELTO_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(false);
    // Task bars and docks match the window to the installed menu entry and show the logo.
    QGuiApplication::setDesktopFileName(QStringLiteral("fr.velto.capture"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/logo.png")));
    loadShippedFonts();

    velto::host::SingleInstance single;
    switch (single.claim(start.request)) {
        case velto::host::SingleInstance::Claim::forwarded:
            return 0;
        case velto::host::SingleInstance::Claim::unanswered:
            return 1;
        case velto::host::SingleInstance::Claim::first:
            break;
    }

    auto [appEnd, hostEnd] = velto::channel::Messenger::createPair();
    // The app's end of the channel; declared after the messengers so it goes before them.
    velto::channel::MethodChannel appChannel(*appEnd,
                                             QString::fromLatin1(velto::Native::channelName));
    velto::host::HostWindow window;
    auto bridge = std::make_unique<velto::host::NativeBridge>(*hostEnd);
    auto platform = velto::host::createPlatform(window);
    velto::host::addPlatformMethods(*bridge, *platform,
                                    [&window](bool inFlow) { window.setInFlow(inFlow); });

    bool ending = false;
    // Requests of later starts, and this start's own, once the app can act on them; none once the
    // program is ending, so a late start cannot bring the closing window back.
    using Launch = velto::host::LaunchRequest;
    velto::host::LaunchQueue launches([&](const Launch& request) {
        if (ending) return;
        if (request.kind == Launch::Kind::show || request.kind == Launch::Kind::open)
            window.bringToFront();
        if (request.kind != Launch::Kind::show && bridge) bridge->sendLaunch(request);
    });
    QObject::connect(&single, &velto::host::SingleInstance::requested, &window,
                     [&launches](const Launch& request) { launches.push(request); });
    if (start.request.kind != Launch::Kind::show) launches.push(start.request);

    const auto end = [&] {
        if (!std::exchange(ending, true)) endProgram(platform, bridge);
    };
    QObject::connect(&window, &velto::host::HostWindow::closed, &application, end);
    velto::host::ExitSignals exitSignals;
    QObject::connect(&exitSignals, &velto::host::ExitSignals::requested, &application, end);

    startApp({appChannel, window}, [&launches] { launches.ready(); });
    return QApplication::exec();
}
