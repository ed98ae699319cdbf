#include "detached_flow.h"

#include <QtGlobal>

#include <exception>

namespace velto {
namespace {

QCoro::Task<> logged(QCoro::Task<> flow, const char* what) {
    try {
        co_await std::move(flow);
    } catch (const std::exception& e) {
        qWarning("%s failed: %s", what, e.what());
    }
}

}  // namespace

void runDetached(QCoro::Task<> flow, const char* what) {
    (void)logged(std::move(flow), what);
}

}  // namespace velto
