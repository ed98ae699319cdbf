#pragma once

#include <QCoroTask>

class QWidget;

namespace velto {
namespace channel {
class MethodChannel;
}

// What the host hands the app: its end of the native channel and the main window, created
// hidden, whose layout takes the root view. Both outlive the app's objects' use of them.
struct AppHost {
    channel::MethodChannel& channel;
    QWidget& window;
};

// The app's entry (not `main`, which Qt's Windows entry point redefines): brings the core up in
// order, shows the window and mounts the root view. Throws when a step fails; the window is then
// not shown.
QCoro::Task<> runApp(AppHost host);

// Ends the app before the program exits: a recording under way is stopped and saved as a stop
// would save it, and pending settings are written. Needs the channel still served.
QCoro::Task<> finishBeforeExit();

}  // namespace velto
