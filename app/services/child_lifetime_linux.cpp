#include "child_lifetime.h"

#include <QProcess>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace velto {

// Runs in the child between fork and exec: only async-signal-safe calls. A parent that died
// before the request was made is seen as a changed parent id.
void endWithParent(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) raise(SIGTERM);
    });
}

}  // namespace velto
