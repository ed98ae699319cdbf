#include "child_lifetime.h"

namespace velto {

// Systems without a parent-death signal: the encoder is ended by the recorder's stop and cancel,
// and by the process's own end.
void endWithParent(QProcess&) {}

}  // namespace velto
