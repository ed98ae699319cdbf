#pragma once

#include "value.h"

#include <QString>

#include <optional>

namespace velto::host {

// What a start of the program asks the running copy to do. The command line makes one; it
// crosses the single-instance socket and then the native channel to the app as a map value.
struct LaunchRequest {
    enum class Kind { show, screenshot, record, open };
    Kind kind = Kind::show;
    // Screenshot only; none: the settings' choice.
    std::optional<QString> mode;  // "rect", "window", "full" or "last"
    std::optional<int> delay;     // 0, 3, 5 or 10 seconds
    // Open only: an absolute path.
    QString file;

    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

bool isShotModeName(const QString& name);
bool isShotDelay(int seconds);

channel::Value toValue(const LaunchRequest& request);
// None unless the value is exactly what toValue makes for a valid request.
std::optional<LaunchRequest> launchRequestFrom(const channel::Value& value);

}  // namespace velto::host
