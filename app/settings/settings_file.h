#pragma once

#include "settings.h"

#include <QByteArray>

namespace velto {

// Applies the keys of a settings file to values, each only if it passes its test. Anything that
// ends reading early (text that is not UTF-8 JSON, a top-level value that is not an object, a
// whole-number delay written as a real) keeps what was applied before it.
void applySettingsFile(SettingsValues& values, const QByteArray& bytes);

// The whole state as the settings file holds it: one compact object with every key in order.
QByteArray settingsFileText(const SettingsValues& values);

}  // namespace velto
