#pragma once

class QProcess;

namespace velto {

// Has the system end the child, set up before it is started, when this process dies however it
// dies (a crash, a kill), so that an encoder never goes on grabbing the screen for nobody. The
// child is sent SIGTERM, which ffmpeg treats like its "q" command: it finishes its file.
void endWithParent(QProcess& process);

}  // namespace velto
