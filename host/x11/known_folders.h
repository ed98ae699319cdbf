#pragma once

#include <QByteArray>
#include <QString>

namespace velto::host {

enum class KnownFolder { pictures, videos };

// The user's Pictures or Videos folder from the XDG user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs). Empty when the file or the
// entry is missing, the entry is malformed, or it names the home folder itself (the user's way
// to disable a folder): the app then falls back to a folder of its own inside home.
QString knownFolder(KnownFolder which);

// The value of XDG_<name>_DIR in the contents of a user-dirs file ("$HOME/…" or an absolute
// path, double-quoted, backslash escapes), with the rules of knownFolder.
QString userDirFromConfig(const QByteArray& contents, const QByteArray& name, const QString& home);

}  // namespace velto::host
