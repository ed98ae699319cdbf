/*
 * Looks up one folder in the text of the user-dirs file and turns its value into a clean absolute
 * path. The file is found through the environment and read whole, then scanned line by line; the
 * value of a matching line is unquoted, expanded and checked. Each failure along the way ends in
 * an empty string.
 */
#include "known_folders.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace velto::host {
namespace {

// The text between double quotes with backslash escapes undone, or the bare word.
std::optional<QByteArray> unquote(const QByteArray& raw) {
    if (!raw.startsWith('"')) return raw;
    QByteArray out;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        // Text after the closing quote is ignored; without a closing quote the value counts as
        // malformed.
        if (raw[i] == '"') return out;
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        out += raw[i];
    }
    return std::nullopt;
}

QString resolve(const QByteArray& raw, const QString& home) {
    const auto value = unquote(raw);
    if (!value) return {};
    const QString path = QFile::decodeName(*value);
    QString resolved;
    // The slash keeps names such as $HOMEWORK from matching. Dropping the five characters of $HOME
    // turns $HOME/Pics into /home/u/Pics for the home /home/u.
    if (path == QLatin1String("$HOME") || path.startsWith(QLatin1String("$HOME/")))
        resolved = home + path.mid(5);
    else if (path.startsWith(QLatin1Char('/')))
        resolved = path;
    else
        return {};
    resolved = QDir::cleanPath(resolved);
    // Both sides are cleaned, so "$HOME/" also counts as the home folder.
    return resolved == QDir::cleanPath(home) ? QString() : resolved;
}

QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString configFile(const QString& home) {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of .config in home.
    const QString base = config.startsWith(QLatin1Char('/')) ? config : home + "/.config";
    return base + "/user-dirs.dirs";
}

}  // namespace

QString userDirFromConfig(const QByteArray& contents, const QByteArray& name, const QString& home) {
    const QByteArray prefix = "XDG_" + name + "_DIR=";
    QString found;
    for (const QByteArray& line : contents.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The last matching line wins, even when its value resolves to nothing.
        if (trimmed.startsWith(prefix)) found = resolve(trimmed.mid(prefix.size()), home);
    }
    return found;
}

QString knownFolder(KnownFolder which) {
    const QString home = homeFolder();
    QFile file(configFile(home));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray name = which == KnownFolder::pictures ? "PICTURES" : "VIDEOS";
    return userDirFromConfig(file.readAll(), name, home);
}

}  // namespace velto::host
