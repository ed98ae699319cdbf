#include "settings_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <variant>

namespace velto {
namespace {

using json = nlohmann::ordered_json;
using V = SettingsValues;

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

constexpr std::array modeNames{"rect", "window", "full"};
constexpr std::array allowedDelays{0, 3, 5, 10};

struct TextField {
    QString V::*member;
    bool (*accepts)(const std::string&);
};
struct DelayField {
    int V::*member;
};
using Member = std::variant<TextField, bool V::*, ShotMode V::*, DelayField>;

struct Field {
    const char* key;
    Member member;
};

// Every setting once, in file order; reading applies them in this order too.
const std::array<Field, 12> fields{{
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
}};

struct Apply {
    V& values;
    const json& value;

    void operator()(const TextField& f) const {
        if (value.is_string() && f.accepts(value.get_ref<const std::string&>()))
            values.*f.member = QString::fromStdString(value.get<std::string>());
    }
    void operator()(bool V::*member) const {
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
        const double d = value.get<double>();
        if (std::find(allowedDelays.begin(), allowedDelays.end(), d) == allowedDelays.end()) return;
        // An allowed delay written as a real (3.0) is not an integer: reading stops here.
        if (!value.is_number_integer()) throw StopReading{};
        values.*f.member = value.get<int>();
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
};

}  // namespace

void applySettingsFile(SettingsValues& values, const QByteArray& bytes) {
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
    for (const Field& f : fields) doc[f.key] = std::visit(Write{values}, f.member);
    return QByteArray::fromStdString(doc.dump());
}

}  // namespace velto
