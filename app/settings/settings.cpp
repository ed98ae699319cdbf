/*
 * Holds the preferences in memory, announces each update and writes the whole state to one JSON
 * file. update() assigns, emits changed() and starts a timer whose timeout calls save(), while
 * flush() does a pending write at once. load() overlays the file on whatever values are held, so
 * calling it after an update can replace that update's values.
 */
#include "settings.h"

#include "data_dir.h"
#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace velto {

// The first entry is also the fallback of color(), and the first column holds the names that the
// settings file stores.
const std::array<AccentColor, 8> accentColors{{
    {"caramel", 0xFFB07B52, "Caramel", "Caramel"},
    {"blue", 0xFF2F6BFF, "Bleu", "Blue"},
    {"teal", 0xFF00A3A3, "Turquoise", "Teal"},
    {"green", 0xFF1FA35B, "Vert", "Green"},
    {"orange", 0xFFF57C00, "Orange", "Orange"},
    {"red", 0xFFE53935, "Rouge", "Red"},
    {"pink", 0xFFE5398F, "Rose", "Pink"},
    {"violet", 0xFF8A3FFC, "Violet", "Purple"},
}};

QString systemLang() {
    return QLocale::system().name().startsWith(QLatin1String("fr")) ? QStringLiteral("fr")
                                                                    : QStringLiteral("en");
}

Settings& Settings::instance() {
    static Settings settings(QDir(dataDir()).filePath(QStringLiteral("settings.json")));
    return settings;
}

Settings::Settings(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {
    // Set before any load(), so a file without an accepted "lang" leaves the system's language in
    // place.
    values_.lang = systemLang();
    saveTimer_.setSingleShot(true);
    // A zero interval fires once control returns to the event loop, so updates made in one handler
    // share one write.
    saveTimer_.setInterval(0);
    connect(&saveTimer_, &QTimer::timeout, this, &Settings::save);
}

void Settings::load() {
    QFile f(file_);
    if (f.open(QIODevice::ReadOnly)) applySettingsFile(values_, f.readAll());
}

void Settings::update(const SettingsChange& c) {
    auto assign = [](auto& field, const auto& given) {
        // Tests whether a value was given, not what it is: false, 0 or an empty micDevice is
        // assigned too.
        if (given) field = *given;
    };
    assign(values_.lang, c.lang);
    assign(values_.accent, c.accent);
    assign(values_.sidebar, c.sidebar);
    assign(values_.dark, c.dark);
    assign(values_.mode, c.mode);
    assign(values_.delay, c.delay);
    assign(values_.videoFull, c.videoFull);
    assign(values_.mic, c.mic);
    assign(values_.micDevice, c.micDevice);
    assign(values_.sysAudio, c.sysAudio);
    assign(values_.autoCopy, c.autoCopy);
    assign(values_.autoSave, c.autoSave);
    assign(values_.lastAreas, c.lastAreas);
    assign(values_.keysHintShown, c.keysHintShown);
    emit changed();
    saveTimer_.start();
}

QColor Settings::color() const {
    for (const AccentColor& a : accentColors)
        if (values_.accent == QLatin1String(a.name)) return QColor::fromRgba(a.color);
    return QColor::fromRgba(accentColors[0].color);
}

QString Settings::file() const {
    return file_;
}

void Settings::flush() {
    if (saveTimer_.isActive()) {
        // Without the stop, the timeout would write the same state a second time.
        saveTimer_.stop();
        save();
    }
}

// Writes a temporary file beside the settings file and renames it over it, so that a crash at any
// moment leaves either the old or the new complete file. Failures are silent: the next update
// writes the whole state again.
void Settings::save() {
    // QSaveFile does not create missing folders, so on a first run the open would fail without
    // this.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(settingsFileText(values_));
    f.commit();
}

bool isFr() {
    return Settings::instance().lang() == QLatin1String("fr");
}

QString tr(const char* fr, const char* en) {
    return QString::fromUtf8(isFr() ? fr : en);
}

QString tr(const QString& fr, const QString& en) {
    return isFr() ? fr : en;
}

}  // namespace velto
