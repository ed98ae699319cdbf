#pragma once

#include "settings/settings.h"

#include <QTemporaryDir>

namespace velto::test {

// Points the settings store at a folder of its own before its first use, so that widget tests
// never read or write the user's settings.
inline Settings& isolatedSettings() {
    static QTemporaryDir dir;
    static bool pointed = [] {
        qputenv("APPDATA", dir.path().toUtf8());
        return true;
    }();
    (void)pointed;
    return Settings::instance();
}

}  // namespace velto::test
