/*
 * Starts a coroutine that nobody awaits and turns a standard exception that ends it into a line of
 * the diagnostics log.
 */
#include "detached_flow.h"

#include "diagnostic_log.h"

#include <QString>

#include <exception>

namespace velto {
namespace {

// Taking the flow by value keeps it alive in this coroutine's frame until it has ended.
QCoro::Task<> logged(QCoro::Task<> flow, const char* what) {
    try {
        co_await std::move(flow);
    } catch (const std::exception& e) {
        logDiagnostic(
            QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
    }
}

}  // namespace

void runDetached(QCoro::Task<> flow, const char* what) {
    (void)logged(std::move(flow), what);
}

}  // namespace velto
