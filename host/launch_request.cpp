/*
 * Converts launch requests to channel maps and back, and holds the rules for the valid modes and
 * delays. toValue writes the action's name and just the optional fields that are set, without
 * checking them. launchRequestFrom does the refusing: it looks up the name, reads the fields that
 * kind may carry and counts them to detect extra keys.
 */
#include "launch_request.h"

#include <QDir>

#include <array>

namespace velto::host {
namespace {

using channel::Map;
using channel::Value;
using Kind = LaunchRequest::Kind;

// In the order of Kind's enumerators: the index is cast to a Kind and back, so both lists must
// change together.
constexpr std::array kindNames{"show", "screenshot", "record", "open"};

std::optional<Kind> kindNamed(const QString& name) {
    for (size_t i = 0; i < kindNames.size(); ++i)
        if (name == QLatin1String(kindNames[i])) return static_cast<Kind>(i);
    return std::nullopt;
}

// The optional fields of a screenshot; false when one is there but not valid.
bool readShotFields(const Map& map, LaunchRequest& request) {
    if (const auto it = map.find(QStringLiteral("mode")); it != map.end()) {
        const QString* mode = it->second.asString();
        if (!mode || !isShotModeName(*mode)) return false;
        request.mode = *mode;
    }
    if (const auto it = map.find(QStringLiteral("delay")); it != map.end()) {
        const auto delay = it->second.asInteger();
        // The range is tested before the cast to int, so that a value too wide for int can't be
        // narrowed into a valid delay.
        if (!delay || *delay < 0 || *delay > 10 || !isShotDelay(int(*delay))) return false;
        request.delay = int(*delay);
    }
    return true;
}

}  // namespace

bool isShotModeName(const QString& name) {
    return name == QLatin1String("rect") || name == QLatin1String("window") ||
           name == QLatin1String("full") || name == QLatin1String("last");
}

bool isShotDelay(int seconds) {
    return seconds == 0 || seconds == 3 || seconds == 5 || seconds == 10;
}

Value toValue(const LaunchRequest& request) {
    Map map{{"action", QString::fromLatin1(kindNames[size_t(request.kind)])}};
    if (request.mode) map.emplace("mode", *request.mode);
    if (request.delay) map.emplace("delay", int32_t(*request.delay));
    if (request.kind == Kind::open) map.emplace("file", request.file);
    return map;
}

std::optional<LaunchRequest> launchRequestFrom(const Value& value) {
    const Map* map = value.asMap();
    if (!map) return std::nullopt;
    const Value* action = value.find(QStringLiteral("action"));
    const QString* name = action ? action->asString() : nullptr;
    const std::optional<Kind> kind = name ? kindNamed(*name) : std::nullopt;
    if (!kind) return std::nullopt;
    LaunchRequest request{*kind, {}, {}, {}};
    size_t expectedKeys = 1;
    if (*kind == Kind::screenshot) {
        if (!readShotFields(*map, request)) return std::nullopt;
        expectedKeys += request.mode.has_value() + request.delay.has_value();
    } else if (*kind == Kind::open) {
        const Value* file = value.find(QStringLiteral("file"));
        const QString* path = file ? file->asString() : nullptr;
        if (!path || path->contains(QChar(0)) || !QDir::isAbsolutePath(*path)) return std::nullopt;
        request.file = *path;
        ++expectedKeys;
    }
    // Any key not counted above refuses the whole map. A screenshot with a mode and no delay
    // expects 1 + 1 = 2 keys, so adding a file key makes 3 and gives none.
    if (map->size() != expectedKeys) return std::nullopt;
    return request;
}

}  // namespace velto::host
