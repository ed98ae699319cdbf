/*
 * Converts the settings to JSON text and back, driven by one table that pairs each key with a
 * typed pointer to member. Both directions walk that table, and std::visit picks the overload for
 * the member's type: Apply checks a JSON value and assigns it, Write produces one. A value that
 * fails its check leaves its field as it was. A new setting needs a row in the table, and a new
 * kind of member also needs an alternative in Member and an overload in both visitors.
 */
#include "settings_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <variant>

namespace velto {
namespace {

using json = nlohmann::ordered_json;
using V = SettingsValues;

// Thrown by the delay overload of Apply and caught in applySettingsFile(). With "delay": 3.0, the
// settings from lang to mode are applied and those from videoFull on keep their values, whatever
// the order of keys in the file.
struct StopReading {};

bool isLang(const std::string& s) {
    return s == "fr" || s == "en";
}
bool isAccent(const std::string& s) {
    return std::any_of(accentColors.begin(), accentColors.end(),
                       [&](const AccentColor& a) { return s == a.name; });
}
bool anyText(const std::string&) {
    return true;
}

// The index is the numeric value of ShotMode (rect 0, window 1, full 2), and both visitors cast
// between the two, so the order must match the enum.
constexpr std::array modeNames{"rect", "window", "full"};
constexpr std::array allowedDelays{0, 3, 5, 10};

// accepts is consulted on reading only; Write stores the text as it is held.
struct TextField {
    QString V::*member;
    bool (*accepts)(const std::string&);
};
// Wraps the pointer so that the delay gets its own overload with a list of allowed values, which a
// plain int member would not express.
struct DelayField {
    int V::*member;
};
using Member =
    std::variant<TextField, bool V::*, ShotMode V::*, DelayField, std::vector<LastArea> V::*>;

struct Field {
    const char* key;
    Member member;
};

// Every setting once, in file order; reading applies them in this order too.
const std::array<Field, 14> fields{{
    {"lang", TextField{&V::lang, isLang}},
    {"accent", TextField{&V::accent, isAccent}},
    {"sidebar", &V::sidebar},
    {"dark", &V::dark},
    {"mode", &V::mode},
    {"delay", DelayField{&V::delay}},
    {"videoFull", &V::videoFull},
    {"mic", &V::mic},
    {"micDevice", TextField{&V::micDevice, anyText}},
    {"sysAudio", &V::sysAudio},
    {"autoCopy", &V::autoCopy},
    {"autoSave", &V::autoSave},
    {"lastAreas", &V::lastAreas},
    {"keysHintShown", &V::keysHintShown},
}};

// [x, y, w, h] of whole numbers (desktop pixels) or of any numbers (logical units).
std::optional<QRect> readRect(const json& value) {
    if (!value.is_array() || value.size() != 4) return std::nullopt;
    // The limit of 1 << 24, or 16777216, either way keeps sums such as x + width well inside int.
    // A real such as 3.0 is refused here, unlike in readRectF().
    for (const json& n : value)
        if (!n.is_number_integer() || n.get<int64_t>() < -(1 << 24) || n.get<int64_t>() > (1 << 24))
            return std::nullopt;
    return QRect(value[0].get<int>(), value[1].get<int>(), value[2].get<int>(),
                 value[3].get<int>());
}
std::optional<QRectF> readRectF(const json& value) {
    if (!value.is_array() || value.size() != 4) return std::nullopt;
    for (const json& n : value)
        if (!n.is_number()) return std::nullopt;
    return QRectF(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                  value[3].get<double>());
}

// One entry of "lastAreas"; none unless every part is there and usable.
std::optional<LastArea> readLastArea(const json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto monitor = value.find("monitor"), scale = value.find("scale"),
               area = value.find("area");
    if (monitor == value.end() || scale == value.end() || area == value.end()) return std::nullopt;
    const auto m = readRect(*monitor);
    const auto a = readRectF(*area);
    if (!m || !a || !scale->is_number()) return std::nullopt;
    // The checks so far cover only shape and type; the range of the scale and the fit of the area
    // inside the monitor are left to isUsable().
    const LastArea entry{*m, scale->get<double>(), *a};
    return isUsable(entry) ? std::optional(entry) : std::nullopt;
}

struct Apply {
    V& values;
    const json& value;

    void operator()(const TextField& f) const {
        // The type test must come first, because get_ref() throws on a value that is not a string.
        if (value.is_string() && f.accepts(value.get_ref<const std::string&>()))
            values.*f.member = QString::fromStdString(value.get<std::string>());
    }
    void operator()(bool V::*member) const {
        // Numbers and strings are not converted: 1 or "true" leaves the flag unchanged.
        if (value.is_boolean()) values.*member = value.get<bool>();
    }
    void operator()(ShotMode V::*member) const {
        if (!value.is_string()) return;
        const auto& s = value.get_ref<const std::string&>();
        for (size_t i = 0; i < modeNames.size(); ++i)
            if (s == modeNames[i]) {
                values.*member = static_cast<ShotMode>(i);
                return;
            }
    }
    void operator()(const DelayField& f) const {
        if (!value.is_number()) return;
        // Comparing as double separates two cases: 3.5 matches no allowed delay and is merely
        // ignored, while 3.0 equals 3 and goes on to the integer test.
        const double d = value.get<double>();
        if (std::find(allowedDelays.begin(), allowedDelays.end(), d) == allowedDelays.end()) return;
        // An allowed delay written as a real (3.0) is not an integer: reading stops here.
        if (!value.is_number_integer()) throw StopReading{};
        values.*f.member = value.get<int>();
    }
    // Entries that do not read are left out; the others keep their order.
    void operator()(std::vector<LastArea> V::*member) const {
        if (!value.is_array()) return;
        // Collected aside and then moved in, so an array replaces the whole list, even with an
        // empty one if no entry reads. A value that is not an array keeps the old list.
        std::vector<LastArea> areas;
        for (const json& e : value)
            if (const auto entry = readLastArea(e); entry && areas.size() < maxLastAreas)
                areas.push_back(*entry);
        values.*member = std::move(areas);
    }
};

struct Write {
    const V& values;
    json operator()(const TextField& f) const { return (values.*f.member).toStdString(); }
    json operator()(bool V::*member) const { return values.*member; }
    json operator()(ShotMode V::*member) const {
        return modeNames[static_cast<size_t>(values.*member)];
    }
    json operator()(const DelayField& f) const { return values.*f.member; }
    json operator()(std::vector<LastArea> V::*member) const {
        // Made an array explicitly so that an empty list is written as [] and not as null.
        json list = json::array();
        for (const LastArea& e : values.*member) {
            const QRect& m = e.monitor;
            const QRectF& a = e.area;
            // nlohmann::json turns a braced list of pairs that start with a string into an object,
            // and the four bare numbers into an array.
            list.push_back({{"monitor", {m.x(), m.y(), m.width(), m.height()}},
                            {"scale", e.scale},
                            {"area", {a.x(), a.y(), a.width(), a.height()}}});
        }
        return list;
    }
};

}  // namespace

void applySettingsFile(SettingsValues& values, const QByteArray& bytes) {
    // The last argument turns exceptions off, so malformed text yields a discarded value for the
    // next line to test.
    json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return;
    try {
        for (const Field& f : fields) {
            const auto it = doc.find(f.key);
            if (it != doc.end()) std::visit(Apply{values, *it}, f.member);
        }
    } catch (const StopReading&) {
    }
}

QByteArray settingsFileText(const SettingsValues& values) {
    json doc = json::object();
    // ordered_json keeps insertion order, so the table also fixes the order of keys in the text.
    for (const Field& f : fields) doc[f.key] = std::visit(Write{values}, f.member);
    return QByteArray::fromStdString(doc.dump());
}

}  // namespace velto
