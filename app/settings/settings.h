#pragma once

#include "last_area.h"
#include "shot_mode.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>
#include <vector>

namespace velto {

// The user's preferences, in the order they are written to the settings file.
struct SettingsValues {
    QString lang;  // "fr" or "en"; the default follows the system locale
    QString accent = QStringLiteral("caramel");
    bool sidebar = true;
    bool dark = true;
    ShotMode mode = ShotMode::rect;
    int delay = 0;  // 0, 3, 5 or 10 seconds
    bool videoFull = false;
    bool mic = false;
    QString micDevice;
    bool sysAudio = true;
    bool autoCopy = true;
    bool autoSave = true;
    std::vector<LastArea> lastAreas;  // most recent first
    // The user was told once how to bind the command line where the hotkeys need the focus.
    bool keysHintShown = false;

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// Any subset of the preferences; an omitted field keeps its value.
struct SettingsChange {
    std::optional<QString> lang{};
    std::optional<QString> accent{};
    std::optional<bool> sidebar{};
    std::optional<bool> dark{};
    std::optional<ShotMode> mode{};
    std::optional<int> delay{};
    std::optional<bool> videoFull{};
    std::optional<bool> mic{};
    std::optional<QString> micDevice{};
    std::optional<bool> sysAudio{};
    std::optional<bool> autoCopy{};
    std::optional<bool> autoSave{};
    std::optional<std::vector<LastArea>> lastAreas{};
    std::optional<bool> keysHintShown{};
};

struct AccentColor {
    const char* name;
    QRgb color;
    const char* fr;
    const char* en;
};

// The swatches of the settings dialog, in their order.
extern const std::array<AccentColor, 8> accentColors;

// The one store of user preferences. Views connect to changed() and rebuild from the values.
class Settings : public QObject {
    Q_OBJECT
public:
    static Settings& instance();

    // Reads the settings file; never fails and does not notify.
    void load();
    // Assigns the given values, notifies, then schedules a save of the whole state. Quick
    // successive updates are written once, with the latest state.
    void update(const SettingsChange& change);

    const SettingsValues& values() const { return values_; }
    const QString& lang() const { return values_.lang; }
    const QString& accent() const { return values_.accent; }
    bool sidebar() const { return values_.sidebar; }
    bool dark() const { return values_.dark; }
    ShotMode mode() const { return values_.mode; }
    int delay() const { return values_.delay; }
    bool videoFull() const { return values_.videoFull; }
    bool mic() const { return values_.mic; }
    const QString& micDevice() const { return values_.micDevice; }
    bool sysAudio() const { return values_.sysAudio; }
    bool autoCopy() const { return values_.autoCopy; }
    bool autoSave() const { return values_.autoSave; }
    const std::vector<LastArea>& lastAreas() const { return values_.lastAreas; }
    bool keysHintShown() const { return values_.keysHintShown; }

    // The palette colour of the accent; caramel for a name outside the palette.
    QColor color() const;
    QString file() const;

    // For tests: a store with defaults that reads and writes the given file.
    explicit Settings(QString file, QObject* parent = nullptr);
    // Writes any pending change now.
    void flush();

signals:
    void changed();

private:
    void save();

    QString file_;
    SettingsValues values_;
    QTimer saveTimer_;
};

// The interface language switch: every user-visible text is a French and English pair.
bool isFr();
QString tr(const char* fr, const char* en);
QString tr(const QString& fr, const QString& en);

// "fr" when the system locale name begins with "fr", otherwise "en".
QString systemLang();

}  // namespace velto
