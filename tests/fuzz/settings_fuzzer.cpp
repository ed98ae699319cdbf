// The settings file as read at start-up: any bytes give valid values, and the file written from
// them reads back to the same values.
#include "settings/settings_file.h"

#include <cstdint>
#include <cstdlib>

using namespace velto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsValues values;
    values.lang = QStringLiteral("en");
    applySettingsFile(values, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    SettingsValues again;
    again.lang = QStringLiteral("fr");
    applySettingsFile(again, settingsFileText(values));
    if (!(again == values)) std::abort();
    return 0;
}
