#pragma once

#include <QCoroTask>

namespace velto {

// Lets a flow run on without anyone awaiting it, as buttons and hotkeys start them. Its failure
// has nobody to reach: it is written to the diagnostics log under what, and the flow has already
// brought the window back.
void runDetached(QCoro::Task<> flow, const char* what);

}  // namespace velto
